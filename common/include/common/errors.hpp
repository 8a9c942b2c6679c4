#pragma once
// The error kinds every library raises. what() is always the exact text meant for the caller
// (and, through the message box, for the player); nothing else is appended to it.
#include <stdexcept>
#include <string>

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

} // namespace bs
