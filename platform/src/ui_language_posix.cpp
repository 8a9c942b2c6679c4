/*
 * Derives the user interface's culture name from the POSIX locale variables. The first one that is
 * set and not empty decides, and its value is reduced to a language and an optional region.
 */
#include "platform/ui_language.hpp"

#include <cstdlib>
#include <string_view>

namespace bs::platform {
namespace {

// These helpers know ASCII only and, unlike the <cctype> functions, do not depend on the current
// locale.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "el_GR.UTF-8@euro" -> "el-GR"; "C", "POSIX" and malformed names -> "".
std::string CultureFromLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = locale.find('_');
    const std::string_view language = locale.substr(0, underscore);
    const std::string_view region =
        underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1);
    // The length turns away "C" with one letter and "POSIX" with five.
    if (language.size() < 2 || language.size() > 3) return {};
    for (char c : language)
        if (!IsAlpha(c)) return {};
    // An underscore must be followed by a region: "es_419" passes, "en_" gives "".
    if (underscore != std::string_view::npos && region.size() != 2 && region.size() != 3) return {};
    for (char c : region)
        if (!IsAlpha(c) && !IsDigit(c)) return {};
    std::string culture;
    for (char c : language) culture += Lower(c);
    if (!region.empty()) {
        culture += '-';
        for (char c : region) culture += Upper(c);
    }
    return culture;
}

} // namespace

std::string UiCultureName() {
    // The order is the POSIX precedence. An unusable value still ends the search: LC_ALL=C with
    // LANG=de_DE gives "".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return CultureFromLocale(value);
    }
    return {};
}

} // namespace bs::platform
