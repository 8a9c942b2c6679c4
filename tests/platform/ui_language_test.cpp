/*
 * Checks the culture name that UiCultureName reports, with a separate test on each system. On
 * Windows the answer is compared with the first entry of the user's preferred UI languages.
 * Elsewhere a table of LC_ALL, LC_MESSAGES and LANG values is run through a parameterised fixture,
 * whose scratch environment puts the three variables back after each case.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <ostream>
#include <string>

#include "platform/ui_language.hpp"
#include "scratch_environment.hpp"

namespace bs::platform {
namespace {

#ifdef _WIN32
// Windows: the language is the user's UI setting, not the process environment.
TEST(UiLanguage, IsTheUsersPreferredUiLanguageAsACultureName) {
    const std::string name = UiCultureName();
    // Stops here on a shorter name, as the next line reads the first character.
    ASSERT_GE(name.size(), 2u);
    EXPECT_TRUE(name[0] >= 'a' && name[0] <= 'z') << name;
    // Widening char by char is enough because culture names are plain ASCII.
    const std::wstring wide(name.begin(), name.end());
    EXPECT_NE(LocaleNameToLCID(wide.c_str(), 0), 0u) << name;
    // The first call gives only the length needed, the second fills the buffer. The list is a run
    // of zero-terminated names, so c_str() below cuts it after the first, most preferred one.
    ULONG count = 0, length = 0;
    ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length));
    std::wstring first(length, L'\0');
    ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, first.data(), &length));
    EXPECT_EQ(wide, std::wstring(first.c_str()));
}
#else
// In the three inputs nullptr means unset and "" means set but empty; in `expected`, "" means no
// culture.
struct LanguageCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the variables of a failing case
// with it.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    auto show = [](const char* v) { return v != nullptr ? std::string("\"") + v + "\"" : "unset"; };
    *out << "LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages)
         << " LANG=" << show(c.lang);
}

class UiLanguageTest : public bs::test::ScratchTest,
                       public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(UiLanguageTest, ComesFromLcAllThenLcMessagesThenLang) {
    const LanguageCase& c = GetParam();
    auto set = [&](const char* name, const char* value) {
        Set(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    };
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    EXPECT_EQ(UiCultureName(), c.expected);
}

// An empty variable is passed over, but "C" in LC_ALL ends the search: the result is "" although
// LANG names Greek. Encoding and "@" suffixes are dropped and case is normalised, so "EL_gr" gives
// "el-GR".
INSTANTIATE_TEST_SUITE_P(
    Cases, UiLanguageTest,
    ::testing::Values(
        LanguageCase{nullptr, nullptr, "el_GR.UTF-8", "el-GR"},
        LanguageCase{nullptr, nullptr, "en_US.UTF-8", "en-US"},
        LanguageCase{"en_US.UTF-8", "fr_FR.UTF-8", "el_GR.UTF-8", "en-US"},
        LanguageCase{nullptr, "el_GR.UTF-8", "en_US.UTF-8", "el-GR"},
        LanguageCase{"", "", "el_GR.UTF-8", "el-GR"},
        LanguageCase{"C", nullptr, "el_GR.UTF-8", ""},
        LanguageCase{nullptr, nullptr, "C.UTF-8", ""},
        LanguageCase{nullptr, nullptr, "POSIX", ""},
        LanguageCase{nullptr, nullptr, nullptr, ""},
        LanguageCase{nullptr, nullptr, "el", "el"},
        LanguageCase{nullptr, nullptr, "EL_gr", "el-GR"},
        LanguageCase{nullptr, nullptr, "de_DE@euro", "de-DE"},
        LanguageCase{nullptr, nullptr, "es_419.UTF-8", "es-419"},
        LanguageCase{nullptr, nullptr, "not-a-locale", ""},
        LanguageCase{nullptr, nullptr, "/etc/passwd", ""}));
#endif

} // namespace
} // namespace bs::platform
