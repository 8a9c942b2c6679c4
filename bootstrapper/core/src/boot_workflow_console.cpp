#include "workflow_console.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define BS_HAVE_CXXABI 1
#endif

namespace bs::core {
namespace {

std::string TypeName(const std::type_info& type) {
#ifdef BS_HAVE_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

} // namespace

std::string ErrorText(const std::exception& error) {
    return TypeName(typeid(error)) + ": " + error.what();
}

void WriteConsoleLine(const std::string& line) noexcept {
    try {
        const std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    } catch (...) {
    }
}

std::string CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return ErrorText(e);
    } catch (...) {
        return "unknown error";
    }
}

} // namespace bs::core
