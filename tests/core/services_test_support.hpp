#pragma once
// Test support for the bootstrapper services: a fixture that sends HOME, TMPDIR and XDG_* to a
// fresh temporary folder for each test, small file helpers, and a fake metadata handler.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "core/metadata_handler.hpp"
#include "test_os.hpp"

namespace bs::core::testing {

namespace fs = std::filesystem;

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const fs::path base = fs::temp_directory_path();
        std::random_device random;
        root_ = base / ("bs-core-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
        const std::map<std::string, fs::path> redirects{
            {"HOME", root_ / "home"},
            {"TMPDIR", root_ / "tmp"},
            {"XDG_DATA_HOME", root_ / "home" / ".local" / "share"},
            {"XDG_CONFIG_HOME", root_ / "home" / ".config"},
            {"XDG_CACHE_HOME", root_ / "home" / ".cache"},
            {"XDG_RUNTIME_DIR", root_ / "run"},
            {"XDG_DATA_DIRS", root_ / "share"},
        };
        for (const auto& [name, path] : redirects) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            fs::create_directories(path);
            bs::test::SetEnv(name, path.string());
        }
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                bs::test::SetEnv(name.c_str(), value->c_str());
            } else {
                bs::test::UnsetEnv(name.c_str());
            }
        }
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    const fs::path& Root() const { return root_; }

    static void WriteText(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Sets the file's last-write time to a fixed point plus `seconds`.
    static void SetTime(const fs::path& path, int seconds) {
        static const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24);
        fs::last_write_time(path, base + std::chrono::seconds(seconds));
    }

private:
    fs::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A metadata handler over a manifest the test builds, with a cache folder the test chooses.
class FakeMetadataHandler final : public IMetadataHandler {
public:
    std::shared_ptr<data::QuenmarkManifest> manifest = std::make_shared<data::QuenmarkManifest>();
    std::string cachePath;
    std::string cacheRoot;
    std::string saveFolder;

    ManifestLoad LoadManifest(const std::string&) override { return ManifestLoad::Loaded; }
    bool IsCacheCheckEnabled() const override { return true; }
    std::array<std::string, 2> GetPackageKeys() const override {
        return {manifest->Config->QuenmarkPassword.value_or(""), manifest->Config->PackageIv.value_or("")};
    }
    std::string GetGameExecutablePath() const override { return {}; }
    std::string GetCacheRoot() const override { return cacheRoot; }
    std::string GetCachePath() const override { return cachePath; }
    std::string GetSaveFolder() const override { return saveFolder; }
    std::array<std::string, 2> GetSaveFileNameParts() const override {
        return {manifest->PlayerServices->SaveFileNameFormat.value_or(""),
                manifest->PlayerServices->SaveFileExtension.value_or("")};
    }
    std::string GetBrowserUserDataRoot() const override { return {}; }
    std::shared_ptr<data::QuenmarkManifest> Manifest() const override { return manifest; }
};

} // namespace bs::core::testing
