#pragma once
// The workflow's console output: one line per call, written whole to the standard output.
#include <exception>
#include <string>

namespace bs::core {

// The message of `error` as the player sees it in a box: its what(), except for a file-system
// error of the standard library that escaped its caller, which gets the platform's text for its
// code and path ("Access to the path '…' is denied.") instead of the library's own wording.
std::string ErrorMessage(const std::exception& error);

// The full text form of an error: its kind (the exception's type name, without the standard
// library's ABI tags; for an escaped file-system error, the kind the platform maps it to) and its
// ErrorMessage.
std::string ErrorText(const std::exception& error);

// Writes `line` and a line end to the standard output in one piece, and flushes. Never throws.
void WriteConsoleLine(const std::string& line) noexcept;

// ErrorText of the exception being handled ("unknown error" for one that is no std::exception).
// Call only inside a catch block.
std::string CurrentErrorText();

} // namespace bs::core
