// The new files that writes beside a target leave when the process ends midway: removed at any
// depth, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/leftover_parts.hpp"
#include "platform/output_file.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

class LeftoverPartsTest : public bs::test::ScratchTest {
protected:
    fs::path Data() const { return Root() / "data"; }
};

TEST_F(LeftoverPartsTest, RemovesOnlyTheNewFilesOfWritesBesideATarget) {
    // Both names fit the pattern ".bs-", sixteen lower-case hex digits, ".part". The second lies
    // two folders down, so a search of the top folder alone would miss it.
    const char* stale[] = {".bs-0123456789abcdef.part", "deep/er/.bs-fedcba9876543210.part"};
    // Each name misses the pattern in one way or another: no prefix, upper-case digits, 15 or 17
    // digits instead of 16, a "g" that is no hex digit, or a further ending. The last is a folder
    // whose name does fit, with a user's file inside.
    const char* kept[] = {
        "x.part", ".bs-notours", ".bs-ABCDEF0123456789.part", ".bs-0123456789abcdef.part.txt",
        ".bs-0123456789abcde.part", ".bs-0123456789abcdefa.part", "bs-0123456789abcdef.part",
        ".bs-0123456789abcdeg.part", "deep/game.bin", ".bs-00000000000000aa.part/inside.txt",
    };
    for (const char* name : stale) bs::test::WriteBytes(Data() / name, "stale");
    for (const char* name : kept) bs::test::WriteBytes(Data() / name, "user");
    bs::test::WriteBytes(Root() / "outside" / ".bs-1111111111111111.part", "not below the folder");
    // MakeSymlink returns an error, so the negation is true when the link was made. Where it
    // cannot be made, the other checks still run.
    const bool linked = !bs::test::MakeSymlink(Root() / "outside", Data() / "link", true);

    EXPECT_EQ(RemoveLeftoverParts(Data()), std::size(stale));
    for (const char* name : stale) EXPECT_FALSE(fs::exists(Data() / name)) << name;
    for (const char* name : kept) EXPECT_EQ(bs::test::ReadBytes(Data() / name), "user") << name;
    EXPECT_TRUE(fs::is_directory(Data() / ".bs-00000000000000aa.part"));
    // This name fits the pattern but is reachable only through the link, so it would be gone if
    // the search followed links.
    EXPECT_TRUE(fs::exists(Root() / "outside" / ".bs-1111111111111111.part"));
    if (linked) {
        EXPECT_TRUE(fs::is_symlink(Data() / "link"));
    }
}

TEST_F(LeftoverPartsTest, AMissingFolderHasNothingToRemove) {
    EXPECT_EQ(RemoveLeftoverParts(Root() / "missing"), 0u);
}

TEST_F(LeftoverPartsTest, AFileStillBeingWrittenStaysOnWindows) {
    if (!kWindows) {
        GTEST_SKIP() << "a file being written can be removed here; the callers remove leftovers only while "
                        "nothing writes below the folder";
    }
    const fs::path target = Data() / "target.bin";
    bs::test::WriteBytes(target, "old");
    const std::string content(1 << 20, 'n');
    OutputFile file(target, content.size());
    file.Write(std::as_bytes(std::span(content)));
    // The new file is open and its name fits, but the open handle prevents its removal, so the
    // count is 0 and Commit can still put it in place.
    EXPECT_EQ(RemoveLeftoverParts(Data()), 0u);
    file.Commit(1700000000, 0);
    EXPECT_EQ(bs::test::ReadBytes(target), content);
}

} // namespace
} // namespace bs::platform
