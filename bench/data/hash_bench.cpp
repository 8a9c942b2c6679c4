// Throughput of PellmoorUtilities::CalcHash on one large file. The file is BS_HASH_FILE when set,
// otherwise a file of BS_HASH_SIZE_MB MiB (default 1024) made in the temporary folder and removed
// at the end.
#include "data/pellmoor_utilities.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Fills the file block by block: 131072 words of 8 bytes make 1 MiB, and the last write is cut to
// what is left, so the size is exactly `bytes`. The fixed seed gives the same content on every
// run.
std::filesystem::path MakeFile(std::uintmax_t bytes) {
    const auto path = std::filesystem::temp_directory_path() / "bs-bench-hash.bin";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uintmax_t written = 0; written < bytes;) {
        for (auto& word : block) word = random();
        const auto n = std::min<std::uintmax_t>(bytes - written, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

struct BenchFile {
    std::filesystem::path path;
    bool owned = false;
    BenchFile() {
        if (const char* given = std::getenv("BS_HASH_FILE")) {
            path = given;
        } else {
            const char* mb = std::getenv("BS_HASH_SIZE_MB");
            // The shift turns MiB into bytes: 1024 << 20 is 1073741824. A value without leading
            // digits parses as 0 and gives an empty file.
            path = MakeFile(std::uintmax_t{mb ? std::strtoull(mb, nullptr, 10) : 1024} << 20);
            owned = true;
        }
    }
    // Deletes only a file made here; one named by BS_HASH_FILE is left in place.
    ~BenchFile() {
        if (owned) std::filesystem::remove(path);
    }
};

// Built on the first call and kept until the process ends, so repeated calls of the benchmark
// function share one file.
const BenchFile& File() {
    static const BenchFile file;
    return file;
}

void BM_CalcHash(benchmark::State& state) {
    const auto& file = File();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file.path));
    for (auto _ : state) benchmark::DoNotOptimize(bs::data::PellmoorUtilities::CalcHash(file.path));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CalcHash)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
