#pragma once
// A fixture that points TMPDIR, HOME and the XDG folders (Windows: TEMP and TMP) at a fresh
// temporary folder, so no test touches the real user's folders, and puts everything back
// afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "test_os.hpp"

namespace bs::platform::test {

class TempEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = bs::test::MakeUniqueFolder(std::filesystem::temp_directory_path(), "bs-platform-");
        for (const char* folder : {"tmp", "home", "run"})
            std::filesystem::create_directory(root_ / folder);
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
#ifdef _WIN32
        Set("TEMP", (root_ / "tmp").string());
        Set("TMP", (root_ / "tmp").string());
#endif
        Set("TMPDIR", (root_ / "tmp").string());
        Set("HOME", (root_ / "home").string());
        Set("XDG_RUNTIME_DIR", (root_ / "run").string());
        Set("XDG_DATA_HOME", std::nullopt);
        Set("XDG_DATA_DIRS", std::nullopt);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) bs::test::SetEnv(name, *value);
            else bs::test::UnsetEnv(name);
        }
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    // Sets (or with nullopt unsets) a variable for this test only.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) bs::test::SetEnv(name, *value);
        else bs::test::UnsetEnv(name);
    }

    std::filesystem::path root_;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace bs::platform::test
