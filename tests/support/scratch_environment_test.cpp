// The scratch environment: where it points the folder variables, that it puts every variable back
// as it was and leaves no folder behind, and the file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "platform/known_folders.hpp"
#include "platform/folder.hpp"
#include "platform/ui_language.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

TEST(ScratchEnvironment, PointsEveryFolderVariableIntoItsRoot) {
    ScratchEnvironment scratch;
    for (const FolderVariable& variable : FolderVariables()) {
        SCOPED_TRACE(variable.name);
        // An empty `below` marks a variable that the scratch environment unsets instead of
        // pointing it at a folder.
        if (*variable.below == '\0') {
            EXPECT_EQ(GetEnv(variable.name), std::nullopt);
        } else {
            EXPECT_EQ(GetEnv(variable.name), Utf8FromPath(scratch.Root() / variable.below));
            EXPECT_TRUE(fs::is_directory(scratch.Root() / variable.below));
        }
    }
    // Joining with "" adds a trailing separator, which path comparison takes into account:
    // TempFolder() must end in one, while the folders below must not.
    EXPECT_EQ(PathFromUtf8(platform::TempFolder()), scratch.Temp() / "");
    EXPECT_EQ(platform::UserProfileFolder(), Utf8FromPath(scratch.Home()));
    EXPECT_EQ(platform::CommonAppDataFolder(), Utf8FromPath(scratch.Root() / "share"));
#ifdef _WIN32
    EXPECT_EQ(platform::LocalAppDataFolder(), Utf8FromPath(scratch.Home() / "AppData" / "Local"));
#else
    // XDG_DATA_HOME is unset here, so the folder has to be derived from HOME.
    EXPECT_EQ(platform::LocalAppDataFolder(), Utf8FromPath(scratch.Home() / ".local" / "share"));
    EXPECT_EQ(fs::status(scratch.Root() / "run").permissions(), fs::perms::owner_all);
#endif
}

TEST(ScratchEnvironment, PutsBackEveryVariableAsItWas) {
    ScratchEnvironment outer;  // keeps this test's own changes from outliving it
    std::map<std::string, std::optional<std::string>> before;
    // These values name no real folders. The inner environment can still be made, since the
    // temporary folder it builds on was fixed when the process made its first ScratchEnvironment.
    for (const FolderVariable& variable : FolderVariables()) {
        outer.Set(variable.name, std::string("before-") + variable.name);
        before[variable.name] = GetEnv(variable.name);
    }
    // Three starting states: unset, set and changed once, set and changed twice. The inner scope
    // must undo each of them.
    outer.Set("BS_SCRATCH_SET", std::nullopt);
    outer.Set("BS_SCRATCH_UNSET", "kept");
    outer.Set("BS_SCRATCH_TWICE", "first");
    {
        ScratchEnvironment inner;
        inner.Set("BS_SCRATCH_SET", "new");
        inner.Set("BS_SCRATCH_UNSET", std::nullopt);
        inner.Set("BS_SCRATCH_TWICE", "second");
        // A second change must not replace the remembered value: "first" has to come back, not
        // "second".
        inner.Set("BS_SCRATCH_TWICE", "third");
        // The inner constructor has already saved and changed this variable, so this covers a
        // Set() on top of the constructor's own change.
        inner.Set(FolderVariables().front().name, "changed again");
        EXPECT_EQ(GetEnv("BS_SCRATCH_SET"), "new");
        EXPECT_EQ(GetEnv("BS_SCRATCH_UNSET"), std::nullopt);
        EXPECT_EQ(GetEnv("BS_SCRATCH_TWICE"), "third");
    }
    for (const auto& [name, value] : before) EXPECT_EQ(GetEnv(name), value) << name;
    EXPECT_EQ(GetEnv("BS_SCRATCH_SET"), std::nullopt);
    EXPECT_EQ(GetEnv("BS_SCRATCH_UNSET"), "kept");
    EXPECT_EQ(GetEnv("BS_SCRATCH_TWICE"), "first");
}

TEST(ScratchEnvironment, NestedRootsAreSiblingsAndEachIsRemoved) {
    // Kept outside the scopes, because the folders are checked after their environments are gone.
    fs::path outerRoot, innerRoot;
    {
        ScratchEnvironment outer;
        outerRoot = outer.Root();
        {
            ScratchEnvironment inner;
            innerRoot = inner.Root();
            EXPECT_NE(innerRoot, outerRoot);
            // TMPDIR or TMP points into the outer root by now. Equal parents show that the inner
            // root was not made there, so removing one tree cannot take the other with it.
            EXPECT_EQ(innerRoot.parent_path(), outerRoot.parent_path()) << "not below the redirected temp";
        }
        EXPECT_FALSE(fs::exists(innerRoot));
        EXPECT_TRUE(fs::is_directory(outerRoot));
    }
    EXPECT_FALSE(fs::exists(outerRoot));
}

// Root may delete anything: CI runs this test as an unprivileged user too (scripts/test-unprivileged.sh).
TEST(ScratchEnvironmentUnprivileged, RemovesWhatATestLeftWithoutRights) {
    // Copied, since the environment that owns the path is destroyed before the check.
    fs::path root;
    {
        ScratchEnvironment scratch;
        root = scratch.Root();
        MakeTree(root, {{"locked/inner/file.bin", "x"}, {"locked/empty/", ""}, {"read-only.bin", "y"}});
        // The order goes from the inside out: once "locked" has lost its execute right, nothing
        // below it can be reached to change its rights. Cleanup has to go the other way and open
        // each folder before entering it.
        fs::permissions(root / "read-only.bin", fs::perms::owner_read);
        fs::permissions(root / "locked" / "inner", fs::perms::none);
        fs::permissions(root / "locked", fs::perms::owner_read);
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(ScratchEnvironment, SetsTheDisplayLanguageAndPutsItBack) {
    // Read before any scratch environment exists, to compare with at the end.
    const std::string before = platform::UiCultureName();
    {
        ScratchEnvironment scratch;
        if (!scratch.SetUiLanguage("el-GR")) GTEST_SKIP() << kNoUiLanguage;
        EXPECT_EQ(platform::UiCultureName(), "el-GR");
        // A second change in the same environment; the end of the test expects `before` again, not
        // "el-GR".
        ASSERT_TRUE(scratch.SetUiLanguage("fr-FR"));
        EXPECT_EQ(platform::UiCultureName(), "fr-FR");
        {
            ScratchEnvironment inner;
            // The inner environment remembers French as its starting point, so its end must not go
            // back further than that.
            ASSERT_TRUE(inner.SetUiLanguage("en-US"));
            EXPECT_EQ(platform::UiCultureName(), "en-US");
        }
        EXPECT_EQ(platform::UiCultureName(), "fr-FR");
    }
    EXPECT_EQ(platform::UiCultureName(), before);
}

// Tries for real instead of reading permission bits. The temporary stream is closed at the end of
// its statement, before the file is removed; removing a file that was never made merely returns
// false.
bool CanAddTo(const fs::path& folder) {
    const bool made = std::ofstream(folder / "new.txt").is_open();
    fs::remove(folder / "new.txt");
    return made;
}

// Root may do anything: CI runs this test as an unprivileged user too (scripts/test-unprivileged.sh).
TEST(AccessUnprivileged, RightsTakenAwayAreRefusedUntilGivenBack) {
    ScratchEnvironment scratch;
    const fs::path folder = scratch.Root() / "locked";
    const fs::path file = scratch.Root() / "secret.bin";
    fs::create_directory(folder);
    WriteBytes(file, "x");
    // DenyWriting returns nothing on success and the reason on failure, so this branch is the one
    // where the system refuses nothing.
    if (const auto why = DenyWriting(folder)) {
        EXPECT_TRUE(CanAddTo(folder)) << "the rights are back when taking them did not work";
        GTEST_SKIP() << *why;
    }
    EXPECT_FALSE(CanAddTo(folder));
    EXPECT_EQ(ReadBytes(file), "x");  // the folder's rights only
    AllowAll(folder);
    EXPECT_TRUE(CanAddTo(folder));

    // Must succeed here, as the test would have been skipped above if this user could not be
    // refused access.
    ASSERT_EQ(DenyReading(file), std::nullopt);
    EXPECT_THROW(ReadBytes(file), std::runtime_error);
    AllowAll(file);
    EXPECT_EQ(ReadBytes(file), "x");
}

TEST(Access, APrivateFolderLetsNobodyElseIn) {
    ScratchEnvironment scratch;
    const fs::path folder = scratch.Root() / "mine";
    platform::CreatePrivateFolder(Utf8FromPath(folder));
    EXPECT_TRUE(IsPrivateToUser(folder));
#ifndef _WIN32
    // Adds one right at a time to owner_all: a single bit for the group or for others is enough to
    // end privacy.
    for (const fs::perms other : {fs::perms::group_read, fs::perms::group_exec, fs::perms::others_read,
                                  fs::perms::others_write}) {
        fs::permissions(folder, fs::perms::owner_all | other);
        EXPECT_FALSE(IsPrivateToUser(folder)) << static_cast<int>(other);
    }
#endif
    // A folder that cannot be examined counts as not private, and no exception is thrown.
    EXPECT_FALSE(IsPrivateToUser(scratch.Root() / "missing"));
}

// Adds nothing to the fixture; it gives the tests their suite name and each a root of its own.
class TestFiles : public ScratchTest {};

TEST_F(TestFiles, BytesGoBackAndForthUnchangedAndFoldersAreMade) {
    // The length is given because the text holds a zero byte, at which it would otherwise end
    // after "a". The line break and the 0xff byte would show a text-mode conversion.
    const std::string bytes("a\0b\r\n\xff", 6);
    WriteBytes(Root() / "new" / "folders" / "f.bin", bytes);
    EXPECT_EQ(ReadBytes(Root() / "new" / "folders" / "f.bin"), bytes);
    // Shorter than the old content, so a tail left behind would show.
    WriteBytes(Root() / "new" / "folders" / "f.bin", "short");
    EXPECT_EQ(ReadBytes(Root() / "new" / "folders" / "f.bin"), "short");
    EXPECT_THROW(ReadBytes(Root() / "missing"), std::runtime_error);
    // Opening a folder as a file fails, and that must surface as an exception.
    EXPECT_THROW(WriteBytes(Root() / "new", "a folder stands here"), std::runtime_error);
}

TEST_F(TestFiles, TreeMakesFoldersAndFilesInOrder) {
    // Folder "b" has no entry of its own and must be made on the way to "c.txt". "d.txt" has no
    // bytes but also no trailing slash, so it becomes an empty file.
    MakeTree(Root(), {{"a/", ""}, {"a/b/c.txt", "c"}, {"d.txt", ""}, {"e/f/", ""}});
    EXPECT_TRUE(fs::is_directory(Root() / "a"));
    EXPECT_EQ(ReadBytes(Root() / "a" / "b" / "c.txt"), "c");
    EXPECT_TRUE(fs::is_regular_file(Root() / "d.txt"));
    EXPECT_EQ(fs::file_size(Root() / "d.txt"), 0u);
    EXPECT_TRUE(fs::is_directory(Root() / "e" / "f"));
}

} // namespace
} // namespace bs::test
