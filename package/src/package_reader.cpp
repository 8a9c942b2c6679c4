#include "package/package_reader.hpp"

#include <openssl/crypto.h>

#include <algorithm>

#include "common/errors.hpp"
#include "entry_target.hpp"
#include "entry_writer.hpp"
#include "folders.hpp"
#include "hash_worker.hpp"
#include "memory_entry.hpp"
#include "package/package_utilities.hpp"
#include "package_chain.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// True when the regular file at `path` already holds exactly the entry's data.
bool SameContent(const fs::path& path, const MemoryEntry& entry, HashWorker& worker, const std::stop_token& token) {
    std::error_code ec;
    const std::uintmax_t length = fs::file_size(path, ec);
    if (ec || length != entry.Size()) {
        return false;
    }
    std::future<Digest> onDisk = worker.Start(path, token);
    const Digest inMemory = entry.Digest();
    const Digest fileDigest = onDisk.get();
    return CRYPTO_memcmp(inMemory.data(), fileDigest.data(), inMemory.size()) == 0;
}

void UpdateEntry(const TarEntryHeader& header, const MemoryEntry& entry, const fs::path& root, HashWorker& worker,
                 const std::stop_token& token) {
    std::string relative = PackageUtilities::NormalizeEntryPath(header.Name);
    relative.erase(0, std::min(relative.find_first_not_of("\\/"), relative.size()));
    const std::optional<EntryTarget> target = ResolveEntryTarget(root, relative, true);
    if (!target || !CreateFolderBelow(root, target->Parent)) {
        return; // lands outside the destination: not written
    }
    std::error_code ec;
    if (header.Kind == TarEntryKind::RegularFile &&
        fs::symlink_status(target->Path, ec).type() == fs::file_type::regular &&
        SameContent(target->Path, entry, worker, token)) {
        return;
    }
    MemoryEntry::Reader data(entry);
    WriteEntry(header, *target, [&data] { return data.NextChunk(); }, token);
}

} // namespace

void PackageReader::UpdateWorkloadAsync(TarReader& reader, const fs::path& destinationFolder, std::stop_token token) {
    const fs::path root = AbsoluteFolder(destinationFolder);
    MemoryEntry entry;
    HashWorker worker;
    while (std::optional<TarEntryHeader> header = reader.NextEntry()) {
        if (token.stop_requested()) {
            throw CancelledError();
        }
        entry.Load(reader, *header);
        // Entries without data are not written, except folders, which are created when missing.
        if (entry.Size() == 0 && header->Kind != TarEntryKind::Directory) {
            continue;
        }
        UpdateEntry(*header, entry, root, worker, token);
    }
}

void PackageReader::UpdateFromArchiveAsync(const fs::path& destinationFolder, std::stop_token token) const {
    if (destinationFolder.empty()) {
        throw ArgumentError("The value cannot be an empty string. (Parameter 'destinationFolder')");
    }
    const fs::path root = AbsoluteFolder(destinationFolder);
    const fs::path archive(std::u8string(ArchivePath.begin(), ArchivePath.end())); // UTF-8 text
    TarReader reader(OpenPackage(archive, ArchivePassword, ArchiveIv), token);
    UpdateWorkloadAsync(reader, root, token);
}

} // namespace bs::package
