#include "folders.hpp"

#include "common/errors.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowExists(const fs::path& path) {
    throw IoError("Cannot create '" + path.string() + "' because a file or directory with the same name already exists.");
}

void CreateTrusted(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return;
    }
    fs::create_directories(folder, ec);
    if (ec && !fs::is_directory(folder)) {
        if (fs::exists(folder)) {
            ThrowExists(folder);
        }
        throw IoError(ec.message() + " : '" + folder.string() + "'");
    }
}

} // namespace

bool IsRealFolder(const fs::path& path) {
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
    for (const fs::path& part : rel) {
        current /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (status.type() == fs::file_type::directory) {
            continue;
        }
        if (status.type() == fs::file_type::not_found) {
            if (fs::create_directory(current, ec) || IsRealFolder(current)) {
                continue;
            }
            throw IoError(ec.message() + " : '" + current.string() + "'");
        }
        if (status.type() == fs::file_type::regular) {
            ThrowExists(current);
        }
        return false; // a link, junction or special file: never walk through it
    }
    return true;
}

} // namespace bs::package
