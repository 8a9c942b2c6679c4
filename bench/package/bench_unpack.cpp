// Command-line driver for the benchmark scripts:
//   bench_unpack unpack <package> <folder> [password [iv]]   unpacks the package into the folder
//   bench_unpack update <package> <folder> [password [iv]]   brings the folder up to date
//   bench_unpack keyiv <password> [iv]                        prints the package key and IV in hex,
//                                                             to encrypt a benchmark package with openssl
#include <cstdio>
#include <exception>
#include <string>

#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"

namespace {

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
    std::string out;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_unpack unpack|update <package> <folder> [password [iv]]\n"
                         "       bench_unpack keyiv <password> [iv]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string mode = argv[1];
    try {
        if (mode == "keyiv") {
            const auto cipher = bs::package::PackageUtilities::CreateAes(argv[2], argc > 3 ? argv[3] : "");
            std::printf("%s %s\n", Hex(cipher.Key()).c_str(), Hex(cipher.Iv()).c_str());
            return 0;
        }
        if (argc < 4) {
            return Usage();
        }
        const std::string password = argc > 4 ? argv[4] : "";
        const std::string iv = argc > 5 ? argv[5] : "";
        if (mode == "unpack") {
            bs::package::PackageUtilities::DecompressPackageToFolderAsync(argv[2], argv[3], password, iv);
        } else if (mode == "update") {
            bs::package::PackageReader reader;
            reader.ArchivePassword = password;
            reader.ArchiveIv = iv;
            reader.ArchivePath = argv[2];
            reader.UpdateFromArchiveAsync(argv[3]);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_unpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
