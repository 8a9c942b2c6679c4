/*
 * Creates the folders an entry needs, checking each part below the destination by its own type
 * rather than by what a link points to. The destination is handled first and may itself be a link
 * to a folder. FolderMaker puts a one-entry memory in front of that walk.
 */
#include "folders.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/folder.hpp"
#include "platform/os_error.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowExists(const fs::path& path) { throw NameAlreadyTaken(Utf8FromPath(path)); }

void CreateTrusted(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        platform::CreateFolder(Utf8FromPath(folder));
    }
}

} // namespace

bool IsRealFolder(const fs::path& path) {
    // symlink_status looks at the name itself, so a link to a folder is not a folder here; a
    // failed query also gives false.
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool CreateFolderBelow(const fs::path& destination, const fs::path& folder) {
    CreateTrusted(destination);
    auto rel = folder.lexically_relative(destination);
    if (rel.empty() || rel == ".") {
        return true;
    }
    if (*rel.begin() == "..") {
        return true; // above the destination: it exists, as the destination does
    }
    fs::path current = destination;
    // For destination /d and folder /d/a/b the parts are a and b, so /d/a is checked or created
    // before /d/a/b.
    for (const fs::path& part : rel) {
        current /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (status.type() == fs::file_type::directory) {
            continue;
        }
        if (status.type() == fs::file_type::not_found) {
            // The second test accepts a folder that another thread or process created after the
            // status was read.
            if (fs::create_directory(current, ec) || IsRealFolder(current)) {
                continue;
            }
            if (!ec) {
                ThrowExists(current); // something that is no folder appeared there meanwhile
            }
            platform::ThrowOsError(ec, "Create folder", current);
        }
        if (status.type() == fs::file_type::regular) {
            ThrowExists(current);
        }
        return false; // a link, junction or special file: never walk through it
    }
    return true;
}

bool FolderMaker::CreateBelow(const fs::path& folder) {
    if (!lastSound_.empty() && folder == lastSound_) {
        return true;
    }
    if (!CreateFolderBelow(destination_, folder)) {
        return false;
    }
    // Stored only after success, so a refused folder is walked again the next time it is asked
    // for.
    lastSound_ = folder;
    return true;
}

} // namespace bs::package
