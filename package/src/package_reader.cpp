#include "package/package_reader.hpp"

#include <optional>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "entry_target.hpp"
#include "entry_writer.hpp"
#include "folders.hpp"
#include "hash_worker.hpp"
#include "name_gate.hpp"
#include "io/blake3_hasher.hpp"
#include "io/file_source.hpp"
#include "package/package_utilities.hpp"
#include "package_chain.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

bool SameDigest(const io::Blake3Digest& a, const io::Blake3Digest& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Reads the next `expected.size()` bytes of `file` into `scratch`; true when they equal `expected`.
bool ReadSame(io::FileSource& file, std::span<const std::byte> expected, std::vector<std::byte>& scratch) {
    scratch.resize(std::max(scratch.size(), expected.size()));
    std::size_t filled = 0;
    while (filled < expected.size()) {
        const std::size_t n = file.Read(std::span(scratch).subspan(filled, expected.size() - filled));
        if (n == 0) {
            return false;
        }
        filled += n;
    }
    return std::memcmp(expected.data(), scratch.data(), expected.size()) == 0;
}

// The file at an entry's target, open for reading; no rename by this process replaces it while open.
struct OldFile {
    explicit OldFile(const fs::path& path) : Hold(path, NameHold::Use::Read), Source(path) {}
    NameHold Hold;
    io::FileSource Source; // closed before Hold lets a replacement in
};

// True when `file` has no byte left to read.
bool AtEnd(io::FileSource& file) {
    std::byte probe[1];
    return file.Read(probe) == 0;
}

// The file at the target has the entry's length. The entry's data is compared with the file as
// it streams in, so nothing is held. Where every byte agrees the two digests are equal by
// definition and nothing is hashed. At the first difference the entry is written beside the
// target: the part that agreed is copied from the old file, the rest comes from the archive, the
// new data is hashed as it is written while the worker hashes the file at the target, and the new
// file is put in place when the two digests differ.
// The part that agreed is read again through the handle it was compared through, never by name:
// another update may put its own file at the same name meanwhile (packages that share a name are
// updated at the same time), and the new file would then begin with that file's bytes. Files are
// only ever replaced whole, by a rename, so the bytes behind the handle stay as compared.
void CompareAndWrite(TarReader& reader, const TarEntryHeader& header, const EntryTarget& target,
                     std::vector<std::byte>& scratch, HashWorker& worker, const std::stop_token& token) {
    std::optional<OldFile> old(std::in_place, target.Path);
    std::uint64_t matched = 0;
    std::span<const std::byte> chunk;
    for (;;) {
        if (token.stop_requested()) {
            throw CancelledError();
        }
        chunk = reader.ReadData();
        if (chunk.empty()) {
            if (AtEnd(old->Source)) {
                return; // the same bytes: the same digest
            }
            break; // the file grew meanwhile: its digest is the worker's to tell
        }
        if (!ReadSame(old->Source, chunk, scratch)) {
            break;
        }
        matched += chunk.size();
    }
    std::future<io::Blake3Digest> onDisk = worker.Start(target.Path, token);
    io::Blake3Hasher hasher;
    if (matched > 0) {
        old->Source.Rewind();
    } else {
        old.reset();
    }
    // Every handle on the old file is closed before the new one is renamed over it: Windows
    // refuses to replace a file that is still open (see name_gate.hpp).
    const auto streamedDiffers = [&] {
        old.reset();
        return !SameDigest(hasher.finalize(), onDisk.get());
    };
    bool chunkPending = !chunk.empty();
    const DataPull data = [&]() -> std::span<const std::byte> {
        std::span<const std::byte> next;
        if (matched > 0) {
            const std::size_t n = old->Source.Read(std::span(scratch).first(std::min<std::uint64_t>(matched, scratch.size())));
            if (n == 0) {
                throw IoFailure("Compare", Utf8FromPath(target.Path), "the file changed while it was compared");
            }
            matched -= n;
            if (matched == 0) {
                old.reset();
            }
            next = std::span(scratch).first(n);
        } else if (std::exchange(chunkPending, false)) {
            next = chunk;
        } else {
            next = reader.ReadData();
        }
        hasher.update(next);
        return next;
    };
    WriteEntry(header, target, data, token, streamedDiffers);
}

void UpdateEntry(TarReader& reader, const TarEntryHeader& header, const fs::path& root, FolderMaker& folders,
                 std::vector<std::byte>& scratch, HashWorker& worker, const std::stop_token& token) {
    std::string relative = PackageUtilities::NormalizeEntryPath(header.Name);
    relative.erase(0, std::min(relative.find_first_not_of("\\/"), relative.size()));
    const std::optional<EntryTarget> target = ResolveEntryTarget(root, relative, true);
    if (!target || !folders.CreateBelow(target->Parent)) {
        return; // lands outside the destination: not written
    }
    std::error_code ec;
    if (header.Kind == TarEntryKind::RegularFile &&
        fs::symlink_status(target->Path, ec).type() == fs::file_type::regular &&
        fs::file_size(target->Path, ec) == header.Size && !ec) {
        CompareAndWrite(reader, header, *target, scratch, worker, token);
        return;
    }
    // Missing, of another length, or no regular file: written straight from the archive.
    WriteEntry(header, *target, [&reader] { return reader.ReadData(); }, token);
}

} // namespace

void PackageReader::UpdateWorkloadAsync(TarReader& reader, const fs::path& destinationFolder, std::stop_token token) {
    const fs::path root = AbsoluteFolder(destinationFolder);
    FolderMaker folders(root);
    std::vector<std::byte> scratch;
    HashWorker worker;
    while (std::optional<TarEntryHeader> header = reader.NextEntry()) {
        if (token.stop_requested()) {
            throw CancelledError();
        }
        // Entries without data are not written, except folders, which are created when missing.
        if (header->Size == 0 && header->Kind != TarEntryKind::Directory) {
            continue;
        }
        UpdateEntry(reader, *header, root, folders, scratch, worker, token);
    }
}

void PackageReader::UpdateFromArchiveAsync(const fs::path& destinationFolder, std::stop_token token) const {
    if (destinationFolder.empty()) {
        throw ArgumentError("The value cannot be an empty string. (Parameter 'destinationFolder')");
    }
    const fs::path root = AbsoluteFolder(destinationFolder);
    const fs::path archive(std::u8string(ArchivePath.begin(), ArchivePath.end())); // UTF-8 text
    const std::optional<AesCipher> derived = ArchiveCipher ? std::nullopt : PackageCipher(ArchivePassword, ArchiveIv);
    const AesCipher* cipher = derived ? &*derived : ArchiveCipher.get();
    TarReader reader(OpenPackage(archive, cipher), token);
    UpdateWorkloadAsync(reader, root, token);
}

} // namespace bs::package
