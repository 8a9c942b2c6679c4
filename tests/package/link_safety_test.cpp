// Links already standing inside the destination are never followed, by unpacking or update.
#include <gtest/gtest.h>

#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using bs::test::WriteBytes;

// A symbolic link, or the test is skipped where the system cannot make one.
#define LINK_OR_SKIP(target, link, folder)                                                              \
    if (const auto error = bs::test::MakeSymlink(target, link, folder)) {                            \
        SKIP_WITHOUT_LINKS(error);                                                                   \
    }
#ifdef _WIN32
// GTEST_SKIP returns from the enclosing function, so LINK_OR_SKIP has to stand directly in a void
// SetUp or test body; inside a helper it would end only the helper.
#define SKIP_WITHOUT_LINKS(error) \
    GTEST_SKIP() << "Wine cannot make this symbolic link (CreateSymbolicLinkW: " << (error).message() << ")"
#else
#define SKIP_WITHOUT_LINKS(error) FAIL() << (error).message()
#endif

// The fixture plants two links in the destination that lead outside it, then packs entries whose
// names run into them. Unpacking and update start from this same state and share one check
// afterwards.
class LinkSafetyTest : public test::PackageTest {
protected:
    // A skip or fatal failure here keeps the test body from running, so no test goes on without
    // its links.
    void SetUp() override {
        WriteBytes(Outside() / "victim.txt", "precious");
        fs::create_directories(Dest());
        LINK_OR_SKIP(Outside(), Dest() / "linked", true);              // a planted folder link
        LINK_OR_SKIP(Outside() / "victim.txt", Dest() / "file", false); // a planted file link
        // Followed through the folder link, the first entry would overwrite outside/victim.txt and
        // the second would create outside/new.txt.
        tools::WritePackage({{.Name = "linked/victim.txt", .Data = "overwritten"},
                             {.Name = "linked/new.txt", .Data = "new"},
                             {.Name = "file", .Data = "replaces the link"},
                             {.Name = "after.txt", .Data = "ok"}},
                            Pkg());
    }
    fs::path Outside() const { return Root() / "outside"; }
    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadBytes(Outside() / "victim.txt"), "precious");
        EXPECT_FALSE(fs::exists(Outside() / "new.txt"));
        // Reading through a surviving link would also give the written text, so the name itself
        // must no longer be a link.
        EXPECT_FALSE(fs::is_symlink(Dest() / "file"));
        EXPECT_EQ(ReadBytes(Dest() / "file"), "replaces the link");
        // The last entry shows that the run went on past the links.
        EXPECT_EQ(ReadBytes(Dest() / "after.txt"), "ok");
    }
};

TEST_F(LinkSafetyTest, UnpackingNeverWritesThroughLinks) {
    PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
    ExpectOutsideUntouched();
}

TEST_F(LinkSafetyTest, UpdateNeverWritesThroughLinks) {
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    reader.UpdateFromArchiveAsync(Dest());
    ExpectOutsideUntouched();
}

TEST_F(LinkSafetyTest, DestinationGivenThroughALinkIsUsable) {
    // Unlike the planted links, this one is the destination path itself and has to be followed.
    LINK_OR_SKIP(Dest(), Root() / "dest-link", true);
    // Takes the place of the fixture's package, so the planted links play no part here.
    tools::WritePackage({{.Name = "x/y.txt", .Data = "y"}}, Pkg());
    PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Root() / "dest-link", "", "");
    // Read by the real folder's path, which shows that the file landed there.
    EXPECT_EQ(ReadBytes(Dest() / "x/y.txt"), "y");
}

} // namespace
} // namespace bs::package
