#include "platform/os_error.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"

namespace bs::platform {
namespace {

bool FolderOfExists(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    std::error_code ignored;
    return parent.empty() || std::filesystem::is_directory(parent, ignored);
}

} // namespace

// The standard library reports errors of either kind as error codes whose portable condition is
// a std::errc value, on every system and standard library; that condition decides the kind.
void ThrowOsError(const std::error_code& error, std::string_view operation,
                  const std::filesystem::path& path, PathRole role) {
    const std::string shown = Utf8FromPath(path);
    if (error == std::errc::no_such_file_or_directory) {
        if (role == PathRole::File && FolderOfExists(path)) throw FileNotFound(shown);
        throw PathPartNotFound(shown);
    }
    if (error == std::errc::not_a_directory) throw PathPartNotFound(shown);
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system)
        throw PathAccessDenied(shown);
    if (error == std::errc::file_exists && role == PathRole::File) throw FileAlreadyExists(shown);
    throw IoFailure(operation, shown, error.message());
}

} // namespace bs::platform
