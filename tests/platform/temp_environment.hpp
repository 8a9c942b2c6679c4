#pragma once
// A fixture that points TMPDIR, HOME and the XDG folders at a fresh temporary folder, so no
// test touches the real user's folders, and puts everything back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace bs::platform::test {

class TempEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                              "/bs-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* folder : {"tmp", "home", "run"})
            std::filesystem::create_directory(root_ / folder);
        chmod((root_ / "run").c_str(), 0700);
        Set("TMPDIR", (root_ / "tmp").string());
        Set("HOME", (root_ / "home").string());
        Set("XDG_RUNTIME_DIR", (root_ / "run").string());
        Set("XDG_DATA_HOME", std::nullopt);
        Set("XDG_DATA_DIRS", std::nullopt);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                chmod(entry.path().c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
    }

    // Sets (or with nullopt unsets) a variable for this test only.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }

    std::filesystem::path root_;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace bs::platform::test
