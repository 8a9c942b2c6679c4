// CheckFileIntegrity over a catalog read from a b3sum listing ("<hash>  <path>" per line, paths
// relative to the base folder). Set BS_VERIFY_LIST and BS_VERIFY_BASE; run by verify_vs_b3sum.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/file_verification.hpp"

namespace {

std::shared_ptr<bs::data::FileCatalog> LoadListing(const char* listing, std::uint64_t& bytes,
                                                   const std::string& base) {
    auto catalog = std::make_shared<bs::data::FileCatalog>();
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 67) continue;
        const std::string name = line.substr(66);
        catalog->Catalog->push_back(std::make_shared<bs::data::FileEntry>(name, line.substr(0, 64)));
        std::ifstream file(base + "/" + name, std::ios::binary | std::ios::ate);
        bytes += static_cast<std::uint64_t>(file.tellg());
    }
    return catalog;
}

void BM_CheckFileIntegrity(benchmark::State& state) {
    const char* listing = std::getenv("BS_VERIFY_LIST");
    const char* base = std::getenv("BS_VERIFY_BASE");
    if (listing == nullptr || base == nullptr) {
        state.SkipWithError("set BS_VERIFY_LIST and BS_VERIFY_BASE");
        return;
    }
    std::uint64_t bytes = 0;
    const auto catalog = LoadListing(listing, bytes, base);
    for (auto _ : state) {
        const auto statuses = bs::core::CheckFileIntegrity(*catalog, base);
        if (bs::core::SummarizeFileStatuses(statuses) != 0) {
            state.SkipWithError("a file did not verify");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["files"] = static_cast<double>(catalog->Catalog->size());
}
BENCHMARK(BM_CheckFileIntegrity)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
