#include "scratch_environment.hpp"

#include <system_error>

#include "test_os.hpp"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Gives the owner every right on `folder` and all it holds (links are not followed), so that a
// test that took rights away cannot keep its files from being removed.
void MakeRemovable(const fs::path& folder) {
    AllowAll(folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type;
        if (it->is_symlink(type)) continue;
        if (it->is_directory(type)) MakeRemovable(it->path());
        else AllowAll(it->path());
    }
}

} // namespace

ScratchEnvironment::ScratchEnvironment() {
    // Every scratch folder lies in the temporary folder the process started with, also when
    // another scratch environment has redirected it.
    static const fs::path base = fs::temp_directory_path();
    root_ = MakeUniqueFolder(base, "bs-test-" + std::to_string(ProcessId()) + "-");
    for (const char* folder : {"tmp", "home", "run", "share"}) {
        fs::create_directory(root_ / folder);
        fs::permissions(root_ / folder, fs::perms::owner_all);
    }
    for (const FolderVariable& variable : FolderVariables()) {
        if (*variable.below == '\0') {
            Set(variable.name, std::nullopt);
            continue;
        }
        fs::create_directories(root_ / variable.below);
        Set(variable.name, Utf8(root_ / variable.below));
    }
}

ScratchEnvironment::~ScratchEnvironment() {
    if (uiLanguage_) RestoreUiLanguage(*uiLanguage_);
    for (const auto& [name, value] : saved_) {
        if (value) SetEnv(name, *value);
        else UnsetEnv(name);
    }
    const fs::path root = LongForm(root_);
    MakeRemovable(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void ScratchEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
    saved_.try_emplace(name, GetEnv(name));
    if (value) SetEnv(name, *value);
    else UnsetEnv(name);
}

bool ScratchEnvironment::SetUiLanguage(const std::string& culture) {
    const std::optional<std::string> before = bs::test::SetUiLanguage(culture);
    if (!before) return false;
    if (!uiLanguage_) uiLanguage_ = before;  // the language before the first change goes back
    return true;
}

} // namespace bs::test
