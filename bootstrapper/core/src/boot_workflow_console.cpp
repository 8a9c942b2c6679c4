/*
 * Turns exceptions into readable text and writes lines to standard output for the boot workflow.
 * ErrorMessage and ErrorText share ShownError, so a dialog and the console describe the same error
 * alike.
 */
#include "workflow_console.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "platform/os_error.hpp"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define BS_HAVE_CXXABI 1
#endif

namespace bs::core {
namespace {

void Erase(std::string& text, std::string_view part) {
    // The search resumes where the part was cut out, so adjacent repeats go too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

std::string TypeName(const std::type_info& type) {
    std::string text = type.name();
#ifdef BS_HAVE_CXXABI
    int status = 0;
    // The demangled name is allocated with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name) text = name.get();
#endif
    // libstdc++'s versioned names ("std::__cxx11::", "[abi:cxx11]") say nothing about the error.
    Erase(text, "__cxx11::");
    Erase(text, "[abi:cxx11]");
    return text;
}

struct Shown {
    std::string kind;
    std::string message;
};

Shown ShownError(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        try {
            // Raises the platform's own error for the same code, so its type and message are shown
            // instead of those of filesystem_error.
            platform::ThrowOsError(fileError->code(), "File operation", fileError->path1());
        } catch (const std::exception& mapped) {
            return {TypeName(typeid(mapped)), mapped.what()};
        }
    }
    return {TypeName(typeid(error)), error.what()};
}

} // namespace

std::string ErrorMessage(const std::exception& error) { return ShownError(error).message; }

std::string ErrorText(const std::exception& error) {
    const Shown shown = ShownError(error);
    return shown.kind + ": " + shown.message;
}

void WriteConsoleLine(const std::string& line) noexcept {
    try {
        // One write for text and newline, flushed at once.
        const std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    } catch (...) {
    }
}

std::string CurrentErrorText() {
    try {
        // Rethrows the exception being handled, so call this only inside a catch block; elsewhere
        // it terminates the program.
        throw;
    } catch (const std::exception& e) {
        return ErrorText(e);
    } catch (...) {
        return "unknown error";
    }
}

} // namespace bs::core
