#include "package_chain.hpp"

#include "brotli_source.hpp"
#include "common/text.hpp"
#include "file_source.hpp"
#include "package/package_utilities.hpp"

namespace bs::package {

std::unique_ptr<ByteSource> OpenPackage(const std::filesystem::path& packageFile, const std::string& password,
                                        const std::string& ivString) {
    std::unique_ptr<ByteSource> source = std::make_unique<FileSource>(packageFile);
    if (!IsBlank(password)) {
        source = PackageUtilities::CreateAes(password, ivString).CreateDecryptor(std::move(source));
    }
    return std::make_unique<BrotliSource>(std::move(source));
}

} // namespace bs::package
