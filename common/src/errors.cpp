/*
 * Builds the exception objects for file-system failures from fixed wording and a quoted path. They
 * are returned, not thrown, so the caller must throw the result.
 */
#include "common/errors.hpp"

namespace bs {
namespace {

std::string Quoted(std::string_view path) { return "'" + std::string(path) + "'"; }

} // namespace

NotFoundError FileNotFound(std::string_view path) {
    return NotFoundError("Could not find file " + Quoted(path) + ".");
}

NotFoundError PathPartNotFound(std::string_view path) {
    return NotFoundError("Could not find a part of the path " + Quoted(path) + ".");
}

AccessDeniedError PathAccessDenied(std::string_view path) {
    return AccessDeniedError("Access to the path " + Quoted(path) + " is denied.");
}

IoError FileAlreadyExists(std::string_view path) {
    return IoError("The file " + Quoted(path) + " already exists.");
}

IoError NameAlreadyTaken(std::string_view path) {
    return IoError("Cannot create " + Quoted(path) +
                   " because a file or directory with the same name already exists.");
}

IoError IoFailure(std::string_view operation, std::string_view path, std::string_view reason) {
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.remove_suffix(1);
    std::string text(reason);
    if (!path.empty()) {
        // The search resumes after the inserted path, so a path that itself contains "%1" is not
        // expanded again and the loop ends. IoFailure("Open", "a.exe", "%1 is broken.") gives
        // "Open 'a.exe' failed: a.exe is broken."; with an empty path the marker stays.
        for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + path.size()))
            text.replace(at, 2, path);
    }
    std::string message(operation);
    if (!path.empty()) message += " " + Quoted(path);
    message += " failed: ";
    message += text;
    message += ".";
    return IoError(message);
}

} // namespace bs
