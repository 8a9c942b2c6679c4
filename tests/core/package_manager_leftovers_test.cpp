// What writes of an earlier run left beside their targets when that run was ended midway: the
// next install or update of the packages removes it before writing, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "package_manager_fixture.hpp"
#include "test_files.hpp"

namespace bs::core {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using bs::test::WriteBytes;
using testing::PackageManagerTest;

// The names to be removed have the form .bs-, sixteen lowercase hex digits, .part. One lies in a
// nested folder that no test package writes to, so the search has to go through the whole tree.
const char* const Leftovers[] = {".bs-0123456789abcdef.part", "sub/deeper/.bs-fedcba9876543210.part"};
// Near misses that must survive: one lacks the prefix, one lacks the digits and the ending, and
// the last differs just in having uppercase hex letters.
const char* const UserFiles[] = {"x.part", ".bs-notours", "sub/.bs-ABCDEF0123456789.part"};

class PackageLeftoversTest : public PackageManagerTest {
protected:
    fs::path Data() const { return Cache() / "GameData"; }
    void Plant() {
        for (const char* name : Leftovers) WriteBytes(Data() / name, std::string(4096, 'p'));
        for (const char* name : UserFiles) WriteBytes(Data() / name, "user");
    }
    void ExpectOnlyLeftoversGone() {
        for (const char* name : Leftovers) EXPECT_FALSE(fs::exists(Data() / name)) << name;
        for (const char* name : UserFiles) EXPECT_EQ(ReadBytes(Data() / name), "user") << name;
        // Shows that the run also wrote its package, so both tests must ship "two" as the final
        // content.
        EXPECT_EQ(ReadBytes(Data() / "sub" / "f.txt"), "two");
    }
};

TEST_F(PackageLeftoversTest, AnUpdateRemovesThemFirst) {
    AddPackage("a", 1, {{"sub/f.txt", "one"}});
    auto manager = Make();
    manager->CheckPackageStatus();
    manager->InstallPackages();
    manager->WriteInstalledPackageList();
    Plant();
    // Without this the catalog would hold "a" twice and the status check would throw.
    Catalog().BaseContent->clear();
    AddPackage("a", 2, {{"sub/f.txt", "two"}});
    manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::UpdateRequired);
    manager->UpdateFromPackages();
    ExpectOnlyLeftoversGone();
}

TEST_F(PackageLeftoversTest, AnInstallRemovesThemFirst) {
    AddPackage("a", 1, {{"sub/f.txt", "two"}});
    // The planted files create GameData but no list file, so the status is still InstallRequired.
    Plant();
    const auto manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    manager->InstallPackages();
    ExpectOnlyLeftoversGone();
}

} // namespace
} // namespace bs::core
