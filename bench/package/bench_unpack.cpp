// Command-line driver for the benchmark scripts:
//   bench_unpack unpack <package> <folder> [password [iv]]   unpacks the package into the folder
//   bench_unpack update <package> <folder> [password [iv]]   brings the folder up to date
//   bench_unpack unpack-all <folder> <password> <iv> <package>...
//                                                             unpacks every package into the folder
//                                                             at once, one thread each, as the
//                                                             package manager installs base content
//   bench_unpack keyiv <password> [iv]                        prints the package key and IV in hex,
//                                                             to encrypt a benchmark package with openssl
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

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

// Each package on its own thread, all with one cipher derived first, as the package manager does;
// the first error, if any, is rethrown after all have ended.
void UnpackAll(const std::string& folder, const std::string& password, const std::string& iv,
               const std::vector<std::string>& packages) {
    const bs::package::AesCipher cipher = bs::package::PackageUtilities::CreateAes(password, iv);
    std::vector<std::exception_ptr> errors(packages.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < packages.size(); ++i) {
            threads.emplace_back([&, i] {
                try {
                    bs::package::PackageUtilities::DecompressPackageToFolderAsync(packages[i], folder, &cipher);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            });
        }
    }
    for (const auto& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

int Usage() {
    std::fprintf(stderr, "usage: bench_unpack unpack|update <package> <folder> [password [iv]]\n"
                         "       bench_unpack unpack-all <folder> <password> <iv> <package>...\n"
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
        if (mode == "unpack-all") {
            if (argc < 6) {
                return Usage();
            }
            UnpackAll(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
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
