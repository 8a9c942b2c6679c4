#include "platform/leftover_parts.hpp"

#include "temporary_name.hpp"

namespace bs::platform {

std::size_t RemoveLeftoverParts(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    // The iterator takes each entry's type from the listing itself (no call per file) and enters
    // no link to a folder; a link never counts as a file here either.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!detail::IsTemporarySiblingName(it->path().filename())) {
            continue;
        }
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular && fs::remove(it->path(), ignored)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace bs::platform
