/*
 * Sets up what a PackageManager test needs: a fake metadata handler whose manifest the test edits,
 * and real package files on disk. Tests change the manifest through Config() and Catalog(), add
 * packages, then call Make(). Managers from repeated Make() calls share one manifest and one cache
 * folder, which is how a test plays a later start of the program.
 */
#pragma once
// The package manager tests' fixture: a manifest whose packages the test writes, and a temporary
// cache folder in the test's scratch folder.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/package_manager.hpp"
#include "scratch_environment.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"
#include "tools/package_writer.hpp"

namespace bs::core::testing {

class PackageManagerTest : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        metadata_ = std::make_shared<FakeMetadataHandler>();
        // The folder is named here but not created, so a test can tell whether the manager made
        // it.
        metadata_->cachePath = (Root() / "cache").string();
        Config().UseTemporaryCache = true;
    }

    data::PackageConfig& Config() { return *metadata_->manifest->Config; }
    data::PackageCatalog& Catalog() { return *metadata_->manifest->PackageList; }
    std::filesystem::path Cache() const { return Root() / "cache"; }
    std::filesystem::path ListFile() const { return Cache() / "InstalledPackagesList.json"; }

    // Writes a package holding `files` (name -> content) and adds it to the manifest.
    void AddPackage(const std::string& id, std::int64_t version,
                    const std::vector<std::pair<std::string, std::string>>& files,
                    const std::string& password = {}, const std::string& iv = {}) {
        std::vector<tools::TarEntrySpec> entries;
        for (const auto& [name, content] : files) {
            tools::TarEntrySpec entry;
            entry.Name = name;
            entry.Data = content;
            entries.push_back(entry);
        }
        const std::filesystem::path file = Root() / "packages" / (id + ".pak");
        std::filesystem::create_directories(file.parent_path());
        // The password and iv encrypt just this file. A test that passes them also puts matching
        // values in Config(), which the manager reads when unpacking.
        tools::WritePackage(entries, file, password, iv);
        // Adding an id again writes to the same .pak path and appends a second catalog entry.
        // Tests clear BaseContent first, because CheckPackageStatus throws on two shipped packages
        // with one id.
        Catalog().BaseContent->push_back(std::make_shared<data::Package>(id, file.string(), version));
    }

    void WriteList(const std::string& json) { bs::test::WriteBytes(ListFile(), json); }

    std::unique_ptr<PackageManager> Make() { return std::make_unique<PackageManager>(metadata_); }

    std::shared_ptr<FakeMetadataHandler> metadata_;
};

} // namespace bs::core::testing
