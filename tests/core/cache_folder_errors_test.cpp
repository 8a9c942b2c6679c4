// The texts a player reads when the package manager cannot make, fill or delete the cache folder:
// the system's own words for what went wrong, naming the path, never a library's wording.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "core/package_manager.hpp"
#include "scratch_environment.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "tools/package_writer.hpp"

namespace bs::core {
namespace {

using bs::test::WriteBytes;
using ::testing::ThrowsMessage;
namespace fs = std::filesystem;

// The helpers below give whole messages, because ThrowsMessage with a plain string compares the
// complete text for equality. A prefix, an error code or a second path in the message would fail
// the tests.
std::string Taken(const fs::path& path) {
    return "Cannot create '" + Utf8FromPath(path) + "' because a file or directory with the same name already exists.";
}
std::string Denied(const fs::path& path) { return "Access to the path '" + Utf8FromPath(path) + "' is denied."; }
std::string Missing(const fs::path& path) { return "Could not find a part of the path '" + Utf8FromPath(path) + "'."; }

enum class Step { Install, Update };

// Keeps one metadata object that Make fills and the package manager reads, so a test picks the
// cache folder and its kind through Make and then runs a step and looks at the error.
class CacheFolderErrors : public bs::test::ScratchTest {
protected:
    // A package manager for the cache at `cache`, of the temporary or the permanent kind, whose
    // catalog lists one package of one file.
    std::unique_ptr<PackageManager> Make(const fs::path& cache, bool temporary) {
        metadata_->cachePath = Utf8FromPath(cache);
        metadata_->manifest->Config->UseTemporaryCache = temporary;
        tools::TarEntrySpec entry;
        entry.Name = "data/file.txt";
        entry.Data = "content";
        const fs::path package = Root() / "packages" / "base.pak";
        fs::create_directories(package.parent_path());
        tools::WritePackage({entry}, package, "", "");
        // Replaces the list instead of adding to it, so a test that calls Make repeatedly in a
        // loop still has a catalog of one package.
        metadata_->manifest->PackageList->BaseContent->assign(
            {std::make_shared<data::Package>("base", Utf8FromPath(package), 1)});
        auto manager = std::make_unique<PackageManager>(metadata_);
        manager->ResetInstalledPackageList();
        return manager;
    }

    static void Run(PackageManager& manager, Step step) {
        if (step == Step::Install) manager.InstallPackages();
        else manager.UpdateFromPackages();
    }

    std::shared_ptr<testing::FakeMetadataHandler> metadata_ = std::make_shared<testing::FakeMetadataHandler>();
};

// One obstacle: a file lies at `file`, the cache is to be at `cache`, and `step` has to fail with
// a message that names the file.
struct InTheWayCase {
    const char* name;
    bool temporary;
    Step step;
    const char* cache;    // below the scratch root
    const char* file;     // the file in the way, below the scratch root
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const InTheWayCase& c, std::ostream* out) { *out << c.name; }

class FileInTheWay : public CacheFolderErrors, public ::testing::WithParamInterface<InTheWayCase> {};

// The message must name the path that is occupied, not the folder that was asked for. With the
// cache at studio/game and a file at studio, the expected text names studio.
TEST_P(FileInTheWay, IsNamedAsTheNameThatIsTaken) {
    const InTheWayCase& c = GetParam();
    // On Windows this turns the slashes of the table into backslashes, so that the expected text
    // spells the path as the system does; elsewhere it changes nothing.
    const fs::path file = Root() / fs::path(c.file).make_preferred();
    WriteBytes(file, "a file where a folder must be");
    const auto manager = Make(Root() / fs::path(c.cache).make_preferred(), c.temporary);
    EXPECT_THAT([&] { Run(*manager, c.step); }, ThrowsMessage<IoError>(Taken(file)));
}

// The lambda turns the case name into part of the test name, so names must be unique and hold
// letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileInTheWay,
    ::testing::Values(InTheWayCase{"PermanentCacheFolder", false, Step::Install, "cache", "cache"},
                      InTheWayCase{"TemporaryCacheFolder", true, Step::Install, "cache", "cache"},
                      InTheWayCase{"FolderAboveTheCache", false, Step::Install, "studio/game", "studio"},
                      InTheWayCase{"GameDataOnInstall", false, Step::Install, "cache", "cache/GameData"},
                      InTheWayCase{"GameDataOnUpdate", false, Step::Update, "cache", "cache/GameData"}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows: a cache on a drive that is not there (an unplugged disk) is a missing part of the path.
TEST_F(CacheFolderErrors, ACacheOnAMissingDriveIsAMissingPartOfThePath) {
    const auto drive = bs::test::MissingDriveRoot();
    if (!drive) GTEST_SKIP() << "paths have no drive letters on this system (or every letter is taken)";
    const fs::path cache = PathFromUtf8(*drive + "GameCache");
    for (const bool temporary : {false, true}) {
        SCOPED_TRACE(temporary ? "temporary cache" : "permanent cache");
        const auto manager = Make(cache, temporary);
        // The two steps name different folders: installing fails on the cache folder itself,
        // updating on GameData below it.
        EXPECT_THAT([&] { manager->InstallPackages(); }, ThrowsMessage<NotFoundError>(Missing(cache)));
        EXPECT_THAT([&] { manager->UpdateFromPackages(); }, ThrowsMessage<NotFoundError>(Missing(cache / "GameData")));
    }
}

// Root may write anywhere: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using CacheFolderErrorsUnprivileged = CacheFolderErrors;

TEST_F(CacheFolderErrorsUnprivileged, ACacheFolderThatMayNotBeMadeIsRefusedByName) {
    const fs::path locked = Root() / "locked";
    fs::create_directories(locked);
    // DenyWriting gives back a reason when the restriction cannot be set up; the test then skips,
    // since nothing would be refused.
    if (const auto why = bs::test::DenyWriting(locked)) GTEST_SKIP() << *why;
    for (const bool temporary : {false, true}) {
        // The second path lacks two levels. The message must still name the full cache path and
        // not studio, the first folder that would have to be made.
        for (const fs::path& cache : {locked / "cache", locked / "studio" / "game"}) {
            SCOPED_TRACE(Utf8FromPath(cache) + (temporary ? " (temporary)" : " (permanent)"));
            const auto manager = Make(cache, temporary);
            EXPECT_THAT([&] { manager->InstallPackages(); }, ThrowsMessage<AccessDeniedError>(Denied(cache)));
        }
    }
    // A failed EXPECT does not leave the test, so access is given back after a mismatch too.
    bs::test::AllowAll(locked);
}

TEST_F(CacheFolderErrorsUnprivileged, AListThatMayNotBeDeletedIsRefusedByName) {
    const fs::path cache = Root() / "cache";
    const auto manager = Make(cache, false);
    fs::create_directories(cache);
    // The list has to exist before writing is denied, or there would be nothing whose deletion
    // could be refused.
    manager->WriteInstalledPackageList();
    if (const auto why = bs::test::DenyWriting(cache)) GTEST_SKIP() << *why;
    // The refusal names the list file inside the folder, although the restriction was put on the
    // folder.
    EXPECT_THAT([&] { manager->DeleteCache(); },
                ThrowsMessage<AccessDeniedError>(Denied(cache / "InstalledPackagesList.json")));
    bs::test::AllowAll(cache);
}

} // namespace
} // namespace bs::core
