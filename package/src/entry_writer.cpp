#include "entry_writer.hpp"

#include <string>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "folders.hpp"
#include "name_gate.hpp"
#include "platform/os_error.hpp"
#include "platform/output_file.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// Kinds that are never written, refused before anything at the target is touched.
void RefuseKind(const TarEntryHeader& header) {
    switch (header.Kind) {
    case TarEntryKind::RegularFile:
    case TarEntryKind::Directory:
        return;
    case TarEntryKind::BlockDevice:
    case TarEntryKind::CharacterDevice:
        throw InvalidOperationError("Creating block or character device files is not supported on the current platform.");
    case TarEntryKind::Fifo:
        throw InvalidOperationError("Creating fifo files is not supported on the current platform.");
    default:
        throw InvalidOperationError("Entry type '" + TarEntryKindName(header) + "' not supported for extraction.");
    }
}

void CopyData(const TarEntryHeader& header, const fs::path& path, const DataPull& data, const std::stop_token& token,
              const KeepWritten& keep) {
    platform::OutputFile file(path, header.Size);
    std::uint64_t copied = 0;
    while (copied < header.Size) {
        if (token.stop_requested()) {
            throw CancelledError();
        }
        const std::span<const std::byte> chunk = data();
        if (chunk.empty()) {
            throw InvalidDataError("Unable to read beyond the end of the stream.");
        }
        file.Write(chunk);
        copied += chunk.size();
    }
    if (keep && !keep()) {
        return; // the new file is removed with `file`
    }
    const NameHold hold(path, NameHold::Use::Replace);
    file.Commit(header.ModificationTime, header.ModificationNanoseconds);
}

} // namespace

void WriteEntry(const TarEntryHeader& header, const EntryTarget& target, const DataPull& data,
                const std::stop_token& token, const KeepWritten& keep) {
    if (token.stop_requested()) {
        throw CancelledError();
    }
    RefuseKind(header);
    const fs::path& path = target.Path;
    std::error_code ec;
    if (header.Kind == TarEntryKind::Directory) {
        // The parent chain below the destination has been checked for links by CreateFolderBelow.
        if (!fs::is_directory(path.parent_path(), ec)) {
            throw PathPartNotFound(Utf8FromPath(path));
        }
        const fs::file_status status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::directory) {
            return;
        }
        if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::none) {
            throw NameAlreadyTaken(Utf8FromPath(path));
        }
        if (!fs::create_directory(path, ec) && !IsRealFolder(path)) {
            if (!ec) {
                // something that is no folder appeared there meanwhile
                throw NameAlreadyTaken(Utf8FromPath(path));
            }
            platform::ThrowOsError(ec, "Create folder", path);
        }
        return;
    }
    // A missing parent fails the new file's creation as a missing part of the path, and a folder
    // at the target fails its rename as a name already taken. A file at the target is replaced by
    // that rename; anything else that is no folder (a link, a special file) is never followed:
    // where the rename replaces it as well, it is left to the rename, else removed first.
    if (!platform::OutputFile::ReplacesAnyNonFolder) {
        const fs::file_status status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::directory) {
            throw NameAlreadyTaken(Utf8FromPath(path));
        }
        const bool exists = status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
        if (exists && status.type() != fs::file_type::regular && !fs::remove(path, ec) && ec) {
            platform::ThrowOsError(ec, "Delete", path);
        }
    }
    CopyData(header, path, data, token, keep);
}

} // namespace bs::package
