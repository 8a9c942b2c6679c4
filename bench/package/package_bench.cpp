// Unpacking and up-to-date update of a synthetic package (a few hundred small files and some
// large ones, half compressible), in process. The comparison with peer tools on a realistic 1 GB
// package is bench/unpack_vs_pipeline.sh.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "tools/package_writer.hpp"

namespace {

namespace fs = std::filesystem;

// Test data shared by both benchmarks: the written package, the folder for everything they unpack,
// and the content size used for throughput.
struct Fixture {
    fs::path root;
    fs::path package;
    std::uint64_t bytes = 0;

    Fixture() {
        // The process id keeps runs at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("bench_package_" + std::to_string(::getpid()));
        fs::create_directories(root);
        package = root / "pkg.bin";
        std::mt19937_64 rng(42);
        std::vector<bs::tools::TarEntrySpec> entries;
        // Text draws from 14 characters, under 4 bits of information per byte, so it compresses to
        // about half; the other kind is random bytes, which do not compress.
        auto content = [&](std::size_t size, bool text) {
            std::string data(size, '\0');
            for (std::size_t i = 0; i < size; ++i) {
                data[i] = text ? "abcdefgh ,{}\"\n"[rng() % 14] : static_cast<char>(rng());
            }
            return data;
        };
        // Sizes run from 1024 to 33791 bytes; odd numbers get text, even ones random bytes.
        for (int i = 0; i < 400; ++i) {
            entries.push_back({.Name = "small/" + std::to_string(i) + ".json", .Data = content(1024 + rng() % 32768, i % 2)});
        }
        for (int i = 0; i < 4; ++i) {
            entries.push_back({.Name = "big/" + std::to_string(i) + ".bin", .Data = content(6u << 20, i % 2)});
        }
        // Counts unpacked content, so the reported rate does not depend on how well the package
        // compresses.
        for (const auto& e : entries) {
            bytes += e.Data.size();
        }
        bs::tools::WritePackage(entries, package, "bench-password", "bench-iv");
    }
    ~Fixture() { fs::remove_all(root); }
};

// Built on first use, outside the timed loops; its destructor at process exit also removes the
// folders unpacked below the root.
Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_Unpack(benchmark::State& state) {
    Fixture& f = Data();
    const fs::path dest = f.root / "unpack";
    for (auto _ : state) {
        // Removing the previous output is not timed, and each iteration then starts without a
        // destination folder.
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
        bs::package::PackageUtilities::DecompressPackageToFolderAsync(f.package, dest, "bench-password", "bench-iv");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateUpToDate(benchmark::State& state) {
    Fixture& f = Data();
    const fs::path dest = f.root / "update";
    fs::remove_all(dest);
    // This untimed unpack puts the folder in the package's state, so the timed updates start from
    // a folder that already matches.
    bs::package::PackageUtilities::DecompressPackageToFolderAsync(f.package, dest, "bench-password", "bench-iv");
    bs::package::PackageReader reader;
    reader.ArchivePassword = "bench-password";
    reader.ArchiveIv = "bench-iv";
    reader.ArchivePath = f.package.string();
    for (auto _ : state) {
        reader.UpdateFromArchiveAsync(dest);
    }
    // Uses the full content size per pass, which puts the rate on the same scale as BM_Unpack.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_UpdateUpToDate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
