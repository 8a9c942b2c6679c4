#include "e2e_system.hpp"

#include <windows.h>
#include <shlobj.h>

#include <stdexcept>

#include "test_os.hpp"

namespace bs::e2e {

const char* const kBootstrapperFileName = "bootstrapper.exe";
const char kPathListSeparator = ';';

// The temporary folder is the run's own. The known folders are the system's, which no variable
// moves for the shipped program (under Wine: the private prefix's); the scene's permanent cache
// has a name of its own in the common application-data folder.
void UsePrivateFolders(Environment& env, const std::filesystem::path& root) {
    env["TEMP"] = (root / "tmp").string();
    env["TMP"] = (root / "tmp").string();
}

namespace {

// "el" of "el_GR.UTF-8" or "el-GR"; "en" for the C locale.
std::string LanguageOf(const std::string& name) {
    std::string language = name.substr(0, name.find_first_of("_-."));
    for (char& c : language)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return language == "c" || language == "posix" ? "en" : language;
}

} // namespace

// The UI language is the user's setting, which a run inherits whatever its environment says.
// Under Wine it follows the host's LC_ALL, LC_MESSAGES or LANG when Wine starts the test program.
std::string WhyNoLanguage(const std::string& locale) {
    const std::string current = test::UserUiLanguage();
    if (LanguageOf(current) == LanguageOf(locale)) return {};
    return "the user's UI language is \"" + current + "\", and a run cannot be given another one (under "
           "Wine: start the tests with LC_ALL=" + locale + ")";
}

std::filesystem::path CommonAppDataFolder(const std::filesystem::path&) {
    wchar_t* path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path)))
        throw std::runtime_error("the common application-data folder is not known");
    const std::filesystem::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

} // namespace bs::e2e
