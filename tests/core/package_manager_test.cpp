/*
 * Runs the package manager on real package files in a scratch folder and checks the status it
 * reports, the files it unpacks and the JSON list it records. The usual path is
 * CheckPackageStatus, which loads the list or starts an empty one, then InstallPackages or
 * UpdateFromPackages, then WriteInstalledPackageList. Installing needs a list in memory, so tests
 * that skip the status check call ResetInstalledPackageList instead. Install and update work on
 * GameData and the list in memory; saving that list is a separate call. A second Make() on the
 * same cache stands for the next start and sees just what reached the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "core/package_manager.hpp"
#include "data/serializers.hpp"
#include "scratch_environment.hpp"
#include "package_manager_fixture.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "tools/package_writer.hpp"

#include <map>

namespace bs::core {
namespace {

using bs::test::ReadBytes;
using bs::test::WriteBytes;
using testing::FakeMetadataHandler;
using testing::PackageManagerTest;
namespace fs = std::filesystem;

// Construction reads settings but leaves the disk alone: the installed list stays null until a
// status check or a reset, and the cache folder does not exist yet.
TEST_F(PackageManagerTest, TakesTheCatalogAndCacheFolderAtConstruction) {
    const auto manager = Make();
    EXPECT_EQ(manager->Catalog(), metadata_->manifest->PackageList);
    EXPECT_EQ(manager->InstallFolder(), Cache().string());
    EXPECT_EQ(manager->InstalledPackages(), nullptr);
    EXPECT_FALSE(PackageManager::IsPackagedApp());
    EXPECT_FALSE(fs::exists(Cache()));
}

TEST_F(PackageManagerTest, NoListMeansInstall) {
    Catalog().IsZPWEncrypted = true;
    const auto manager = Make();
    EXPECT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    ASSERT_NE(manager->InstalledPackages(), nullptr);
    // The fresh list takes its encryption flag from the catalog, so that once saved it does not
    // look like a mismatch at the next start.
    EXPECT_TRUE(manager->InstalledPackages()->IsZPWEncrypted);
    EXPECT_TRUE(manager->InstalledPackages()->BasePackages->empty());
    WriteList("null");
    EXPECT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    // The flag matches the catalog here, so the missing base packages alone decide the result; an
    // installed add-on does not count.
    WriteList(R"({"basePackages":[],"addOnPackages":[{"packageId":"x","packageVersion":1}],"isZPWEncrypted":true})");
    EXPECT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
}

TEST_F(PackageManagerTest, MalformedListIsAnError) {
    const auto manager = Make();
    // An empty file is an error, unlike a missing file or the JSON value null, which both mean a
    // fresh install. The last text is valid JSON, but a version must be a whole number.
    for (const char* json : {"", "{", R"({"basePackages":[{"packageVersion":1.5}]})"}) {
        WriteList(json);
        EXPECT_THROW(manager->CheckPackageStatus(), JsonError) << json;
    }
}

// One row of the status table: the packages in the manifest as id and version, and the installed
// base packages as the text of a JSON array.
struct StatusCase {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> shipped;
    const char* installed;
    PackageStatus expected;
};

// Names the case in test names and failure messages.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class PackageStatusTable : public PackageManagerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PackageStatusTable, ComparesInstalledWithShipped) {
    for (const auto& [id, version] : GetParam().shipped) {
        // The location "p" names no package file made by the test: the status comes from ids and
        // versions, without opening packages.
        Catalog().BaseContent->push_back(std::make_shared<data::Package>(id, "p", version));
    }
    WriteList(std::string(R"({"basePackages":)") + GetParam().installed + R"(,"isZPWEncrypted":false})");
    EXPECT_EQ(Make()->CheckPackageStatus(), GetParam().expected);
}

// The comparison starts from the installed entries. With a:3 installed and a:3, b:1 shipped, b has
// no installed entry to be checked, so the result is UpToDate; an installed z that is not shipped
// does ask for an update. Ids are compared here with regard to case, so installed "A" does not
// match shipped "a" even at the same version.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageStatusTable,
    ::testing::Values(
        StatusCase{"Same", {{"a", 3}}, R"([{"packageId":"a","packageVersion":3}])", PackageStatus::UpToDate},
        StatusCase{"NewerShipped", {{"a", 4}}, R"([{"packageId":"a","packageVersion":3}])",
                   PackageStatus::UpdateRequired},
        StatusCase{"NewPackageUnnoticed", {{"a", 3}, {"b", 1}}, R"([{"packageId":"a","packageVersion":3}])",
                   PackageStatus::UpToDate},
        StatusCase{"InstalledNotShipped", {{"a", 3}},
                   R"([{"packageId":"a","packageVersion":3},{"packageId":"z","packageVersion":1}])",
                   PackageStatus::UpdateRequired},
        StatusCase{"CaseDiffers", {{"a", 3}}, R"([{"packageId":"A","packageVersion":3}])",
                   PackageStatus::UpdateRequired}),
    [](const auto& info) { return std::string(info.param.name); });

// The installed version equals that of the first "a", yet the check must throw instead of picking
// one of the two.
TEST_F(PackageManagerTest, DuplicateShippedIdsAreAnError) {
    Catalog().BaseContent->push_back(std::make_shared<data::Package>("a", "p", 1));
    Catalog().BaseContent->push_back(std::make_shared<data::Package>("a", "q", 2));
    WriteList(R"({"basePackages":[{"packageId":"a","packageVersion":1}],"isZPWEncrypted":false})");
    EXPECT_THROW(Make()->CheckPackageStatus(), ArgumentError);
}

// The catalog says encrypted and the list says not, so the files in the cache cannot be kept. The
// check itself deletes the folder and leaves an empty list carrying the catalog's flag, ready for
// InstallPackages.
TEST_F(PackageManagerTest, OtherEncryptionFlagDeletesTheCache) {
    Catalog().IsZPWEncrypted = true;
    WriteBytes(Cache() / "GameData" / "old.txt", "old");
    WriteList(R"({"basePackages":[{"packageId":"a","packageVersion":1}],)"
              R"("addOnPackages":[{"packageId":"x","packageVersion":1}],"isZPWEncrypted":false})");
    const auto manager = Make();
    EXPECT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    EXPECT_FALSE(fs::exists(Cache()));
    EXPECT_TRUE(manager->InstalledPackages()->BasePackages->empty());
    EXPECT_TRUE(manager->InstalledPackages()->AddOnPackages->empty());
    EXPECT_TRUE(manager->InstalledPackages()->IsZPWEncrypted);
}

TEST_F(PackageManagerTest, InstallUnpacksEveryBasePackageAndRecordsIt) {
    Config().QuenmarkPassword = "secret";
    Config().PackageIv = "iv text";
    AddPackage("base", 3, {{"www/index.html", "<html>"}, {"www/a.js", "a"}}, "secret", "iv text");
    AddPackage("extra", 5, {{"www/b.js", "b"}}, "secret", "iv text");
    // Extra content must be left alone by an install: this package has no file, so trying to
    // unpack it would make InstallPackages fail.
    Catalog().ExtraContent->push_back(std::make_shared<data::Package>("never", "missing.pak", 1));
    const auto manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    manager->InstallPackages();
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "www" / "index.html"), "<html>");
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "www" / "b.js"), "b");
    manager->WriteInstalledPackageList();

    // A new manager has to read the list back from disk, which proves that the saved file is
    // enough to report UpToDate.
    const auto again = Make();
    EXPECT_EQ(again->CheckPackageStatus(), PackageStatus::UpToDate);
    const auto& base = *again->InstalledPackages()->BasePackages;
    ASSERT_EQ(base.size(), 2u);
    // A map makes the comparison independent of the order in which the packages were recorded.
    std::map<std::string, std::int64_t> recorded;
    for (const auto& p : base) recorded[*p->PackageId] = p->PackageVersion;
    EXPECT_EQ(recorded, (std::map<std::string, std::int64_t>{{"base", 3}, {"extra", 5}}));
    // The loop below would pass on an empty folder without checking anything, so the folder must
    // first be shown to have entries.
    EXPECT_EQ(fs::directory_iterator(Cache()) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(Cache())) {
        EXPECT_TRUE(entry.path().filename() == "GameData" || entry.path().filename() == "InstalledPackagesList.json")
            << entry.path();  // no temporary file is left behind
    }
}

TEST_F(PackageManagerTest, OnlyTheOwnerMayReadATemporaryCache) {
    AddPackage("base", 1, {{"www/index.html", "<html>"}});
    const auto manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    manager->InstallPackages();
    EXPECT_TRUE(bs::test::IsPrivateToUser(Cache()));
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "www" / "index.html"), "<html>");  // the owner reads it
}

// The status check accepts a null base list and reports InstallRequired, but keeps the null. The
// install then has to fail with a message that points to the installed list and not to the
// manifest.
TEST_F(PackageManagerTest, ANullBasePackageListIsNamedAsTheInstalledPackageLists) {
    AddPackage("base", 1, {{"www/index.html", "<html>"}});
    WriteList(R"({"basePackages":null,"isZPWEncrypted":false})");
    const auto manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    EXPECT_THAT([&] { manager->InstallPackages(); },
                ::testing::ThrowsMessage<InvalidDataError>("The installed-package list has no base package list."));
}

TEST_F(PackageManagerTest, AStoppedInstallOrUpdateRecordsNothingAndTheNextStartRepairs) {
    AddPackage("a", 1, {{"a.txt", "a"}});
    AddPackage("b", 2, {{"b.txt", "b"}});
    std::stop_source stop;
    // The stop is requested before any work starts, so the cancellation does not depend on timing.
    // The same token is used again for the update below.
    stop.request_stop();
    const auto manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::InstallRequired);
    EXPECT_THROW(manager->InstallPackages(stop.get_token()), CancelledError);
    EXPECT_TRUE(manager->InstalledPackages()->BasePackages->empty());

    // The stopped install saved no list, so the next start sees InstallRequired again and can
    // repeat the whole install.
    const auto next = Make();
    ASSERT_EQ(next->CheckPackageStatus(), PackageStatus::InstallRequired);
    next->InstallPackages();
    next->WriteInstalledPackageList();
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "b.txt"), "b");

    const auto shipped = Catalog().BaseContent->at(1);
    // Raises just the shipped version of "b" from 2 to 3 and keeps its package file, which is
    // enough for UpdateRequired.
    Catalog().BaseContent->at(1) = std::make_shared<data::Package>("b", *shipped->PackageLocation, 3);
    const auto updater = Make();
    ASSERT_EQ(updater->CheckPackageStatus(), PackageStatus::UpdateRequired);
    EXPECT_THROW(updater->UpdateFromPackages(stop.get_token()), CancelledError);
    // The entry for "b" must stay at 2. If it said 3, the next start would report UpToDate and the
    // unfinished update would not be repeated.
    for (const auto& entry : *updater->InstalledPackages()->BasePackages) {
        if (*entry->PackageId == "b") {
            EXPECT_EQ(entry->PackageVersion, 2) << "an unfinished update is not recorded";
        }
    }
}

// Covers both settings in turn. A password of two spaces counts as no password, so a plain package
// unpacks even though an iv is set; an iv of a space and a tab counts as empty, so it fits a
// package written with "pw" and an empty iv.
TEST_F(PackageManagerTest, BlankPasswordOrIvIsPassedAsEmpty) {
    Config().QuenmarkPassword = "  ";
    Config().PackageIv = "ignored";
    AddPackage("plain", 1, {{"p.txt", "plain"}});
    auto manager = Make();
    // Gives the manager an empty list in memory without a status check, which is all
    // InstallPackages needs.
    manager->ResetInstalledPackageList();
    manager->InstallPackages();
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "p.txt"), "plain");

    Catalog().BaseContent->clear();
    Config().QuenmarkPassword = "pw";
    Config().PackageIv = " \t";
    AddPackage("noiv", 1, {{"q.txt", "encrypted"}}, "pw", "");
    manager = Make();
    manager->ResetInstalledPackageList();
    manager->InstallPackages();
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "q.txt"), "encrypted");
}

TEST_F(PackageManagerTest, FailedInstallReportsTheErrorAndKeepsFinishedEntries) {
    AddPackage("good", 1, {{"g.txt", "g"}});
    Catalog().BaseContent->push_back(
        std::make_shared<data::Package>("gone", (Root() / "packages" / "gone.pak").string(), 1));
    const auto manager = Make();
    EXPECT_THROW(manager->InstallPackages(), InvalidOperationError) << "needs a list first";
    manager->ResetInstalledPackageList();
    EXPECT_THROW(manager->InstallPackages(), Error);
    EXPECT_FALSE(fs::exists(ListFile()));
    // Whether "good" was recorded before the failure is left open, so an empty list passes too.
    // What must not appear is an entry for "gone".
    for (const auto& entry : *manager->InstalledPackages()->BasePackages) EXPECT_EQ(*entry->PackageId, "good");
}

TEST_F(PackageManagerTest, UpdateRewritesChangedFilesAndRecordsShippedVersions) {
    Config().QuenmarkPassword = "secret";
    Config().PackageIv = "iv text";
    AddPackage("a", 1, {{"f.txt", "version one"}}, "secret", "iv text");
    AddPackage("b", 1, {{"g.txt", "b one"}}, "secret", "iv text");
    auto manager = Make();
    manager->CheckPackageStatus();
    manager->InstallPackages();
    manager->WriteInstalledPackageList();
    // Content that fits neither version, so reading "version two" later proves the file was
    // rewritten.
    WriteBytes(Cache() / "GameData" / "f.txt", "damaged");
    // Spells the id "A" while the manifest ships "a". The status check treats them as different,
    // but the update must match them regardless of case.
    WriteList(R"({"basePackages":[{"packageId":"A","packageVersion":1},{"packageId":"b","packageVersion":1}],)"
              R"("isZPWEncrypted":false})");

    Catalog().BaseContent->clear();
    AddPackage("a", 2, {{"f.txt", "version two"}}, "secret", "iv text");
    AddPackage("b", 2, {{"g.txt", "b two"}}, "secret", "iv text");
    manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::UpdateRequired);
    manager->UpdateFromPackages();
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "f.txt"), "version two");
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "g.txt"), "b two");
    // The existing entry is changed in place: it keeps its position and its spelling "A" and takes
    // the shipped version 2, so no second entry for "a" is needed.
    const auto& entry = manager->InstalledPackages()->BasePackages->at(0);
    EXPECT_EQ(*entry->PackageId, "A");
    EXPECT_EQ(entry->PackageVersion, 2);
}

TEST_F(PackageManagerTest, UpdateFailureComesAfterEveryUpdateEnded) {
    AddPackage("a", 1, {{"a.txt", "a"}});
    // The package without a file goes first, so an update that gave up at the first error would
    // not get to "a".
    Catalog().BaseContent->insert(Catalog().BaseContent->begin(),
                                  std::make_shared<data::Package>("gone", (Root() / "gone.pak").string(), 1));
    const auto manager = Make();
    manager->ResetInstalledPackageList();
    fs::create_directories(Cache() / "GameData");
    EXPECT_THROW(manager->UpdateFromPackages(), Error);
    // The error is thrown after the other package was unpacked. The installed list is empty here,
    // so this also shows that an update writes shipped packages that have no installed entry.
    EXPECT_EQ(ReadBytes(Cache() / "GameData" / "a.txt"), "a");
}

TEST_F(PackageManagerTest, RebuildWritesEachPackageOnce) {
    AddPackage("a", 1, {{"a.txt", "a"}});
    AddPackage("b", 2, {{"b.txt", "b"}});
    auto manager = Make();
    manager->CheckPackageStatus();
    manager->InstallPackages();
    manager->WriteInstalledPackageList();
    manager = Make();
    ASSERT_EQ(manager->CheckPackageStatus(), PackageStatus::UpToDate);
    manager->DeleteCache();
    EXPECT_FALSE(fs::exists(Cache()));
    // The status check loaded two entries, and deleting the folder is not relied on to drop them.
    // The reset empties the list before the install records the packages, and the final count of 2
    // shows that none was recorded twice.
    manager->ResetInstalledPackageList();
    manager->InstallPackages();
    manager->WriteInstalledPackageList();
    const auto list = data::VersionListSerializer::Default().Read(ReadBytes(ListFile()));
    EXPECT_EQ(list->BasePackages->size(), 2u);
}

TEST_F(PackageManagerTest, WriteReplacesTheListWhole) {
    const auto manager = Make();
    manager->ResetInstalledPackageList();
    // Saving the list does not create the cache folder; that is left to the install.
    EXPECT_THROW(manager->WriteInstalledPackageList(), NotFoundError) << "the folder must exist";
    fs::create_directories(Cache());
    WriteList("old list");
    manager->InstalledPackages()->BasePackages->push_back(std::make_shared<data::InstalledPackage>("a", 7));
    manager->WriteInstalledPackageList();
    // Compares the exact bytes, so field order and the lack of spaces are part of what is checked,
    // and nothing of "old list" may remain.
    EXPECT_EQ(ReadBytes(ListFile()),
              R"({"basePackages":[{"packageId":"a","packageVersion":7}],"addOnPackages":[],"isZPWEncrypted":false})");

    fs::remove(ListFile());
    // A folder with something in it stands at the list's path, so the new file cannot take that
    // place and the write fails at its last step.
    fs::create_directories(ListFile() / "in the way");
    EXPECT_THROW(manager->WriteInstalledPackageList(), Error);
    for (const auto& entry : fs::directory_iterator(Cache())) {
        EXPECT_EQ(entry.path(), ListFile()) << "the temporary file is removed";
    }
    fs::remove_all(ListFile());
    // The failed write must leave the manager usable: once the path is free, the same list can be
    // saved without a reset.
    manager->WriteInstalledPackageList();
}

TEST_F(PackageManagerTest, BasePackagesSharingFilesInstallUpdateAndRebuildTogether) {
    // Every package writes the same names with its own letter and length: whichever is written
    // last stays, and no file ever mixes two packages or stops part way.
    constexpr int packages = 4;
    constexpr int shared = 200;
    // Lengths are 500, 711, 922 and 1133 bytes for packages 0 to 3. A file cut short, or one with
    // the tail of a longer package behind it, therefore equals none of the four texts.
    const auto content = [](int p) { return std::string(500 + 211 * static_cast<std::size_t>(p), static_cast<char>('a' + p)); };
    // Spreads the files over five folders; for example, 7 gives "shared/2/f7".
    const auto name = [](int i) { return "shared/" + std::to_string(i % 5) + "/f" + std::to_string(i); };
    for (int p = 0; p < packages; ++p) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < shared; ++i) {
            files.emplace_back(name(i), content(p));
        }
        AddPackage("p" + std::to_string(p), 1, files);
    }
    // Accepts a file if it equals the whole content of one package, no matter which. Counting the
    // bad files gives one failure with a total instead of up to 200 messages.
    const auto expectWholeFiles = [&] {
        int mixed = 0;
        for (int i = 0; i < shared; ++i) {
            const std::string text = ReadBytes(Cache() / "GameData" / name(i));
            bool fromOne = false;
            for (int p = 0; p < packages; ++p) {
                fromOne = fromOne || text == content(p);
            }
            mixed += fromOne ? 0 : 1;
        }
        EXPECT_EQ(mixed, 0);
    };
    const auto manager = Make();
    // Later rounds start from the files and the saved list of the round before, so the install
    // also runs over an existing cache.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_THROW(manager->CheckPackageStatus());
        manager->ResetInstalledPackageList();
        ASSERT_NO_THROW(manager->InstallPackages());
        expectWholeFiles();
        EXPECT_EQ(manager->InstalledPackages()->BasePackages->size(), std::size_t{packages});
        // Spoils every fourth file, 50 of the 200. "stale" equals no package's content, so each
        // one the update fails to rewrite is counted as mixed.
        for (int i = 0; i < shared; i += 4) {
            WriteBytes(Cache() / "GameData" / name(i), "stale");
        }
        // The installed versions already equal the shipped ones, yet the update must still restore
        // the spoiled files.
        ASSERT_NO_THROW(manager->UpdateFromPackages());
        expectWholeFiles();
        manager->DeleteCache(); // a rebuild
        manager->ResetInstalledPackageList();
        ASSERT_NO_THROW(manager->InstallPackages());
        expectWholeFiles();
        ASSERT_NO_THROW(manager->WriteInstalledPackageList());
    }
}

// Root may write anywhere: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using PackageManagerUnprivilegedTest = PackageManagerTest;

TEST_F(PackageManagerUnprivilegedTest, AListThatCannotBeWrittenKeepsTheOldOne) {
    const auto manager = Make();
    manager->ResetInstalledPackageList();
    fs::create_directories(Cache());
    manager->InstalledPackages()->BasePackages->push_back(std::make_shared<data::InstalledPackage>("a", 7));
    manager->WriteInstalledPackageList();
    // DenyWriting returns a reason when it cannot take the right away, for example when running as
    // root; the test is then skipped, since the write would succeed.
    if (const auto why = bs::test::DenyWriting(Cache())) GTEST_SKIP() << *why;
    // Makes the list in memory differ from the saved one, so a write that went through after all
    // would lose "a" from the file.
    manager->InstalledPackages()->BasePackages->clear();
    EXPECT_THROW(manager->WriteInstalledPackageList(), AccessDeniedError);
    // Restores access before the file is read. The check above is an EXPECT, so this line also
    // runs when that check fails.
    bs::test::AllowAll(Cache());
    // The quotes are part of the search text; a bare letter would also be found in names such as
    // "addOnPackages".
    EXPECT_NE(ReadBytes(ListFile()).find("\"a\""), std::string::npos) << "the old list stays";
}

} // namespace
} // namespace bs::core
