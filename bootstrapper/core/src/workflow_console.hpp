#pragma once
// The workflow's console output: one line per call, written whole to the standard output.
#include <exception>
#include <string>

namespace bs::core {

// The full text form of an error: its kind (the exception's type name) and its message.
std::string ErrorText(const std::exception& error);

// Writes `line` and a line end to the standard output in one piece, and flushes. Never throws.
void WriteConsoleLine(const std::string& line) noexcept;

// ErrorText of the exception being handled ("unknown error" for one that is no std::exception).
// Call only inside a catch block.
std::string CurrentErrorText();

} // namespace bs::core
