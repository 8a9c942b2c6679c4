/*
 * Names the user's Windows display language: the first preferred language, or the default one when
 * that list cannot be read or is empty.
 */
#include "platform/ui_language.hpp"

#include <windows.h>

#include <vector>

#include "win32_text.hpp"

namespace bs::platform {
namespace {

std::string PreferredLanguage() {
    ULONG count = 0;
    ULONG length = 0;
    // Without a buffer the call only reports the length needed, in characters including the
    // closing NULs.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0)
        return {};
    std::vector<wchar_t> names(length);
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length)) return {};
    return detail::Narrow(names.data());  // the first name of the double-NUL-terminated list
}

std::string DefaultLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // A result of 0 means failure; otherwise it counts the characters written.
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                         LOCALE_NAME_MAX_LENGTH, 0) == 0)
        return {};
    return detail::Narrow(name);
}

} // namespace

std::string UiCultureName() {
    std::string name = PreferredLanguage();
    return name.empty() ? DefaultLanguage() : name;
}

} // namespace bs::platform
