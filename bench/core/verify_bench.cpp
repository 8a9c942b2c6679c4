// verify_bench LISTING BASE: CheckFileIntegrity over a catalog read from a b3sum listing
// ("<hash>  <path>" per line, paths relative to BASE). Exits 0 when every file verifies, 1 when
// one does not, 2 on bad arguments. bench/compare.sh times it beside b3sum and a plain read.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "core/file_verification.hpp"

namespace {

std::shared_ptr<bs::data::FileCatalog> LoadListing(const char* listing) {
    auto catalog = std::make_shared<bs::data::FileCatalog>();
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 67) continue;
        catalog->Catalog->push_back(std::make_shared<bs::data::FileEntry>(line.substr(66), line.substr(0, 64)));
    }
    return catalog;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: verify_bench LISTING BASE\n");
        return 2;
    }
    try {
        const auto catalog = LoadListing(argv[1]);
        const auto statuses = bs::core::CheckFileIntegrity(*catalog, argv[2]);
        if (bs::core::SummarizeFileStatuses(statuses) != bs::core::FileStatus::Intact) {
            std::fprintf(stderr, "verify_bench: a file did not verify\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "verify_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
