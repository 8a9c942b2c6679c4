/*
 * Takes the root off Windows paths by looking at the text alone, without asking the file system.
 * WindowsPathRoot knows drive, share and single-separator roots and returns them with backslashes.
 * WindowsDriveRoot builds on it and throws unless the root starts with a drive letter.
 */
#include "platform/paths.hpp"

#include "common/errors.hpp"

namespace bs::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string WithBackslashes(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

// Length of "\\server\share" at the start of `path` (which begins with two separators).
size_t UncRootLength(std::string_view path) {
    size_t i = 2;
    for (int part = 0; part < 2; ++part) {
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        // For "\\srv\data\x" the first pass stops at 5 and steps to 6, the second stops at 10, so
        // the root is "\\srv\data".
        if (part == 0 && i < path.size()) ++i;
    }
    return i;
}

[[noreturn]] void ThrowNotADrive(std::string_view folder) {
    throw ArgumentError("The path '" + std::string(folder) +
                        "' does not lie on a drive with a letter (such as 'C:\\').");
}

} // namespace

std::string WindowsPathRoot(std::string_view path) {
    // "C:/x" gives "C:\", while "C:x" gives "C:".
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':')
        return WithBackslashes(path.substr(0, path.size() > 2 && IsSeparator(path[2]) ? 3 : 2));
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return WithBackslashes(path.substr(0, UncRootLength(path)));
    if (!path.empty() && IsSeparator(path[0])) return "\\";
    return {};
}

std::string WindowsDriveRoot(std::string_view folder) {
    // A lone letter counts as a drive: "d" gives "d:\".
    if (folder.size() == 1) {
        if (!IsLetter(folder[0])) ThrowNotADrive(folder);
        return std::string(1, folder[0]) + ":\\";
    }
    std::string root = WindowsPathRoot(folder);
    if (root.empty() || root.starts_with("\\\\") || !IsLetter(root[0])) ThrowNotADrive(folder);
    // Two characters can only be a bare drive such as "C:" here, as shares were refused above.
    if (root.size() == 2) root += '\\';
    return root;
}

} // namespace bs::platform
