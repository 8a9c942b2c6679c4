// Tar extraction over arbitrary bytes (unencrypted, uncompressed) into a scratch folder: any input
// must end in a defined error or a clean finish, with every write inside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/errors.hpp"
#include "io/byte_source.hpp"
#include "package/package_utilities.hpp"

namespace {

namespace fs = std::filesystem;

fs::path Scratch() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz_tar_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = Scratch();
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    bs::io::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        bs::package::PackageUtilities::HandleTarExtractionAsync(source, dest);
    } catch (const bs::Error&) {
        // A defined failure of hostile input.
    }
    // Nothing may appear beside the destination.
    for (const auto& item : fs::directory_iterator(root)) {
        if (item.path() != dest) {
            std::abort();
        }
    }
    std::error_code ec;
    fs::remove_all(dest, ec);
    return 0;
}
