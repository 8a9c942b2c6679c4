#include "package_chain.hpp"

#include "common/text.hpp"
#include "io/brotli_source.hpp"
#include "io/file_source.hpp"
#include "io/read_ahead_source.hpp"
#include "package/package_utilities.hpp"

namespace bs::package {

std::optional<AesCipher> PackageCipher(const std::string& password, const std::string& ivString) {
    if (IsBlank(password)) {
        return std::nullopt;
    }
    return PackageUtilities::CreateAes(password, ivString);
}

std::unique_ptr<io::ByteSource> OpenPackage(const std::filesystem::path& packageFile, const AesCipher* cipher) {
    std::unique_ptr<io::ByteSource> source = std::make_unique<io::FileSource>(packageFile);
    if (cipher != nullptr) {
        source = cipher->CreateDecryptor(std::move(source));
        // Decryption is fast beside decoding: a short lead is enough.
        source = std::make_unique<io::ReadAheadSource>(std::move(source), std::stop_token{},
                                                       io::ReadAheadDepth{256u << 10, 2});
    }
    // The tar reader stops at the end-of-archive block: what follows is never read or checked.
    return std::make_unique<io::BrotliSource>(std::move(source), io::AfterBrotliStream::Ignore);
}

} // namespace bs::package
