// Making folders: what is made, what is left alone, and the text of each way it can fail, for
// plain and private folders alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/folder.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

using ::testing::ThrowsMessage;
namespace fs = std::filesystem;

// Holds a maker as a plain function pointer, so that both run through the same cases; the name
// labels failures and keeps their scratch folders apart.
struct Maker {
    const char* name;
    void (*create)(std::string_view path);
};
const Maker kMakers[] = {{"CreateFolder", CreateFolder}, {"CreatePrivateFolder", CreatePrivateFolder}};

class FolderTest : public bs::test::ScratchTest {};

TEST_F(FolderTest, MissingParentsAreMadeAndAnExistingFolderStays) {
    for (const Maker& maker : kMakers) {
        SCOPED_TRACE(maker.name);
        const fs::path folder = Root() / maker.name / "a" / "b" / "cache";
        // The first call ends in a separator and must still make the last level. The second finds
        // the folder in place and must neither fail nor empty it, which the kept file shows.
        maker.create(Utf8FromPath(folder) + "/");
        ASSERT_TRUE(fs::is_directory(folder));
        bs::test::WriteBytes(folder / "kept", "x");
        maker.create(Utf8FromPath(folder));
        EXPECT_TRUE(fs::exists(folder / "kept"));
    }
}

TEST_F(FolderTest, AFileInTheWayIsNamedAsTheNameThatIsTaken) {
    struct Case { const char* folder; const char* file; };
    // The error names the part of the path that is a file, not the folder asked for:
    // "parent/file/a/cache" is reported as "parent/file", although two more levels were wanted
    // below it.
    const Case cases[] = {{"file", "file"}, {"file/cache", "file"}, {"parent/file/a/cache", "parent/file"}};
    for (const Maker& maker : kMakers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(maker.name) + " " + c.folder);
            const fs::path root = Root() / maker.name;
            bs::test::WriteBytes(root / c.file, "a file where a folder must be");
            EXPECT_THAT([&] { maker.create(Utf8FromPath(root / c.folder)); },
                        ThrowsMessage<IoError>("Cannot create '" + Utf8FromPath(root / c.file) +
                                               "' because a file or directory with the same name already exists."));
            // Clears the tree so that a file left by one case cannot block the next.
            fs::remove_all(root);
        }
    }
}

TEST_F(FolderTest, ALinkToAFolderServesAPlainFolderButNeverAPrivateOne) {
    fs::create_directory(Root() / "elsewhere");
    if (const auto error = bs::test::MakeSymlink(Root() / "elsewhere", Root() / "link", true)) {
#ifdef _WIN32
        GTEST_SKIP() << "Wine cannot make a usable folder link (CreateSymbolicLinkW: " << error.message() << ")";
#else
        FAIL() << error.message();
#endif
    }
    // A plain folder may be the link itself or lie beyond it, and the new level appears in the
    // link's target. The private maker refuses the same link even though it leads to an existing
    // folder.
    EXPECT_NO_THROW(CreateFolder(Utf8FromPath(Root() / "link")));
    EXPECT_NO_THROW(CreateFolder(Utf8FromPath(Root() / "link" / "inside")));
    EXPECT_TRUE(fs::is_directory(Root() / "elsewhere" / "inside"));
    EXPECT_THAT([&] { CreatePrivateFolder(Utf8FromPath(Root() / "link")); },
                ThrowsMessage<IoError>("The path '" + Utf8FromPath(Root() / "link") + "' is not a folder."));
}

// Windows: a drive that is not there (an unplugged disk) is a missing part of the path.
TEST_F(FolderTest, AFolderOnAMissingDriveIsAMissingPartOfThePath) {
    const auto drive = bs::test::MissingDriveRoot();
    if (!drive) GTEST_SKIP() << "paths have no drive letters on this system (or every letter is taken)";
    for (const Maker& maker : kMakers) {
        // One level and three levels below the missing drive: in both cases the message carries
        // the whole path asked for, not the drive or the first level that could not be made.
        for (const std::string& folder : {*drive + "GameCache", *drive + "Studio\\Game\\Cache"}) {
            SCOPED_TRACE(std::string(maker.name) + " " + folder);
            EXPECT_THAT([&] { maker.create(folder); },
                        ThrowsMessage<NotFoundError>("Could not find a part of the path '" + folder + "'."));
        }
    }
}

// Root may write anywhere: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using FolderUnprivilegedTest = FolderTest;

TEST_F(FolderUnprivilegedTest, AFolderThatMayNotBeMadeIsRefusedByTheNameAskedFor) {
    const fs::path locked = Root() / "locked";
    fs::create_directory(locked);
    // A returned text is the reason why writing could not be denied, for example for a privileged
    // user; the test then proves nothing and is skipped.
    if (const auto why = bs::test::DenyWriting(locked)) GTEST_SKIP() << *why;
    for (const Maker& maker : kMakers) {
        // For "studio/game" the refusal already strikes at "studio", yet the message must name the
        // full path. This differs from a file in the way, where the blocking part is named.
        for (const fs::path& folder : {locked / "cache", locked / "studio" / "game"}) {
            SCOPED_TRACE(std::string(maker.name) + " " + Utf8FromPath(folder));
            EXPECT_THAT([&] { maker.create(Utf8FromPath(folder)); },
                        ThrowsMessage<AccessDeniedError>("Access to the path '" + Utf8FromPath(folder) + "' is denied."));
        }
    }
    // Gives the rights back once both makers have run. The expectations above do not leave the
    // test when they fail, so this line is still reached.
    bs::test::AllowAll(locked);
}

} // namespace
} // namespace bs::platform
