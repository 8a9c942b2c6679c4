/*
 * Unpacks a tar stream, or a package file holding one, into a folder. The decompress overloads
 * settle the cipher, create the destination and open the package, while the tar overload reads a
 * stream the caller keeps. Both end in one loop that pulls entries from a TarReader on the calling
 * thread and queues them to a WriterThread. Despite their names, the Async functions return only
 * once the writer has finished or an error is thrown.
 */
#include "package/package_utilities.hpp"

#include <algorithm>
#include <exception>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/folder.hpp"
#include "entry_target.hpp"
#include "package/tar_reader.hpp"
#include "io/byte_source.hpp"
#include "package_chain.hpp"
#include "writer_thread.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// Decodes here and writes on the writer's thread; every error reaches the caller in archive order.
void ExtractAll(TarReader& reader, const fs::path& destination, const std::stop_token& token) {
    const fs::path root = AbsoluteFolder(destination);
    WriterThread writer(root, token);
    // A decoding error is kept, not thrown at once, so that it queues behind the entries already
    // decoded and an earlier write error is reported first.
    std::exception_ptr failure;
    try {
        while (std::optional<TarEntryHeader> header = reader.NextEntry()) {
            const std::string relative = PackageUtilities::NormalizeEntryPath(header->Name);
            const std::optional<EntryTarget> target = ResolveEntryTarget(root, relative, false);
            if (!target) {
                continue; // lands outside the destination: not written
            }
            writer.Begin(*header, *target);
            for (std::span<const std::byte> chunk = reader.ReadData(); !chunk.empty(); chunk = reader.ReadData()) {
                writer.Data(chunk);
            }
            writer.End();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    writer.Finish(failure);
}

} // namespace

std::string PackageUtilities::NormalizeEntryPath(const std::string& entryName) {
    std::string path = entryName;
    std::replace(path.begin(), path.end(), '/', '\\');
    // An empty or all-separator name makes the search return npos; the min turns that into the
    // length, so substr yields "" instead of throwing. "/a/b" becomes "a\b".
    return path.substr(std::min(path.find_first_not_of('\\'), path.size()));
}

void PackageUtilities::HandleTarExtractionAsync(io::ByteSource& tarStream, const fs::path& destinationFolder,
                                                std::stop_token token) {
    TarReader reader(std::make_unique<io::BorrowedSource>(tarStream), token);
    ExtractAll(reader, destinationFolder, token);
}

void PackageUtilities::DecompressPackageToFolderAsync(const fs::path& packageFile, const fs::path& destinationFolder,
                                                      const std::string& password, const std::string& ivString,
                                                      std::stop_token token) {
    const std::optional<AesCipher> cipher = PackageCipher(password, ivString);
    // The pointer refers to the local optional, which works because the call blocks until
    // extraction is over.
    DecompressPackageToFolderAsync(packageFile, destinationFolder, cipher ? &*cipher : nullptr, std::move(token));
}

void PackageUtilities::DecompressPackageToFolderAsync(const fs::path& packageFile, const fs::path& destinationFolder,
                                                      const AesCipher* cipher, std::stop_token token) {
    // Created before the package is opened, so the folder exists even when opening then throws.
    platform::CreateFolder(Utf8FromPath(destinationFolder));
    TarReader reader(OpenPackage(packageFile, cipher), token);
    ExtractAll(reader, destinationFolder, token);
}

} // namespace bs::package
