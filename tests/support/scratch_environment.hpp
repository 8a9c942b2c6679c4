#pragma once
// A scratch folder for one test, with the variables through which the code under test finds the
// user's folders pointed into it, so that no test reads or writes the real user's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace bs::test {

// Makes a fresh folder below the system's temporary folder holding tmp/, home/, run/ and share/
// (each private to the user) and points TMPDIR, HOME, XDG_RUNTIME_DIR and XDG_DATA_DIRS at them
// (Windows: TMP and TEMP at tmp/, USERPROFILE at home/, LOCALAPPDATA and APPDATA below it,
// ProgramData at share/, which only the test programs' known-folder lookup reads), unsetting
// XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_STATE_HOME so that they follow HOME.
// Destruction puts back every variable it or Set() changed and the display language, as they
// were, and removes the folder whatever rights a test left on what it holds.
// Instances nest (each restores what it changed) but are not shared between threads.
class ScratchEnvironment {
public:
    ScratchEnvironment();
    ~ScratchEnvironment();
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Temp() const { return root_ / "tmp"; }
    std::filesystem::path Home() const { return root_ / "home"; }

    // Sets (or, with nullopt, unsets) a variable until destruction; the value is UTF-8.
    void Set(const std::string& name, const std::optional<std::string>& value);

    // Makes `culture` ("el-GR") the display language the code under test reads until
    // destruction (test_os.hpp's SetUiLanguage); false where this system cannot (Windows itself,
    // unless it is the user's own language).
    bool SetUiLanguage(const std::string& culture);

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
    std::optional<std::string> uiLanguage_;  // what to put back, once the language was changed
};

// Why SetUiLanguage can fail here, for a test's skip message.
inline constexpr const char* kNoUiLanguage =
    "the display language belongs to the Windows user and cannot be set for one test program";

// The fixture form: every test of a suite derived from it runs in a ScratchEnvironment of its own,
// set up before the derived fixture's members are made.
class ScratchTest : public ::testing::Test {
protected:
    const std::filesystem::path& Root() const { return scratch_.Root(); }
    std::filesystem::path Temp() const { return scratch_.Temp(); }
    std::filesystem::path Home() const { return scratch_.Home(); }
    void Set(const std::string& name, const std::optional<std::string>& value) { scratch_.Set(name, value); }
    bool SetUiLanguage(const std::string& culture) { return scratch_.SetUiLanguage(culture); }

private:
    ScratchEnvironment scratch_;
};

} // namespace bs::test
