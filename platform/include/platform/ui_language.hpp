#pragma once
// The language the user interface should speak. Thread-safe as long as nobody changes the
// environment at the same time.
#include <string>

namespace bs::platform {

// The user's UI culture as a culture name: language, and "-" and region when known ("el-GR",
// "en-US", "el"); "" when the system names none (the invariant culture: "C", "POSIX", unset).
// Windows: the first of GetUserPreferredUILanguages, else GetUserDefaultUILanguage.
// POSIX: the first non-empty of LC_ALL, LC_MESSAGES, LANG, e.g. "el_GR.UTF-8@euro" -> "el-GR".
// Never throws.
std::string UiCultureName();

} // namespace bs::platform
