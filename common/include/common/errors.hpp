#pragma once
// The error kinds every library raises. what() is always the exact text meant for the caller
// (and, through the message box, for the player); nothing else is appended to it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace bs {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file or folder that must exist does not.
class NotFoundError : public Error { public: using Error::Error; };
// Bytes that do not have the expected form (corrupt, truncated, hostile).
class InvalidDataError : public Error { public: using Error::Error; };
// Refused by the system, or a secret that does not fit ("Invalid password or corrupted file.").
class AccessDeniedError : public Error { public: using Error::Error; };
// JSON text that does not fit the record it is read into.
class JsonError : public Error { public: using Error::Error; };
// The operation's stop token was triggered.
class CancelledError : public Error {
public:
    CancelledError() : Error("The operation was canceled.") {}
    using Error::Error;
};
// A caller passed an argument the operation cannot take.
class ArgumentError : public Error { public: using Error::Error; };
// An operation that is not valid in the object's current state.
class InvalidOperationError : public Error { public: using Error::Error; };
// Any other failure of reading or writing.
class IoError : public Error { public: using Error::Error; };

// The file-system errors, each text written once. `path` is UTF-8 (see Utf8FromPath in
// common/text.hpp); only platform/ decides which one an OS error code is.

// "Could not find file '…'.": the file is missing although its folder exists.
NotFoundError FileNotFound(std::string_view path);
// "Could not find a part of the path '…'.": a folder on the way, or the folder itself, is missing.
NotFoundError PathPartNotFound(std::string_view path);
// "Access to the path '…' is denied."
AccessDeniedError PathAccessDenied(std::string_view path);
// "The file '…' already exists.": a file that was to be created new is there.
IoError FileAlreadyExists(std::string_view path);
// "Cannot create '…' because a file or directory with the same name already exists."
IoError NameAlreadyTaken(std::string_view path);
// Every other I/O failure, in one form: "<operation> '<path>' failed: <reason>." (without the
// quoted path when `path` is empty; a full stop ending `reason` is not doubled). Windows system
// texts name the file as the insert "%1" ("%1 is not a valid Win32 application."): it is filled
// in with `path`.
IoError IoFailure(std::string_view operation, std::string_view path, std::string_view reason);

} // namespace bs
