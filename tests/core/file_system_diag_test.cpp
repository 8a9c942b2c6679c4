/*
 * Checks how a folder is judged fit for the cache. The decision is tested first as a pure function
 * over a table of rights, existence, free bytes and required megabytes, which reaches values no
 * real disk offers. The class that measures a real folder is then run against scratch folders,
 * including one whose rights are taken away and given back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/errors.hpp"
#include "core/file_system_diag.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::core {
namespace {

constexpr std::uint64_t MB = 1048576;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct DriveCase {
    bool fullControl;
    bool rootExists;
    std::uint64_t freeBytes;
    std::int64_t requiredMB;
    std::int32_t expected;
};

void PrintTo(const DriveCase& c, std::ostream* out) {
    *out << "fullControl=" << c.fullControl << " rootExists=" << c.rootExists << " free=" << c.freeBytes
         << " requiredMB=" << c.requiredMB;
}

class DriveCheckCodeTable : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveCheckCodeTable, DecidesInTheDocumentedOrder) {
    const DriveCase& c = GetParam();
    EXPECT_EQ(static_cast<std::int32_t>(DriveCheckCode(c.fullControl, c.rootExists, c.freeBytes, c.requiredMB)),
              c.expected);
}

// Free space must exceed the requirement, so 2048 MB free for 2048 MB is refused and one byte more
// is accepted. The last two rows guard the conversion to bytes: 8796093022207 MB is the most that
// fits a signed 64-bit byte count, and one more makes 2^63. Such a requirement counts as too large
// even with the highest possible free value, instead of wrapping to a small or negative number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveCheckCodeTable,
    ::testing::Values(DriveCase{true, true, 0, 0, 3},               // strict comparison
                      DriveCase{true, true, 2048 * MB, 2048, 3},    // exactly the requirement
                      DriveCase{true, true, 2048 * MB + 1, 2048, 0},
                      DriveCase{false, true, 2048 * MB + 1, 2048, 2},
                      DriveCase{false, true, 10, 2048, 3},          // space before access rules
                      DriveCase{false, false, 0, 2048, 1},          // missing drive first
                      DriveCase{true, true, 0, -1, 0},              // negative: always room
                      DriveCase{true, true, 0, std::numeric_limits<std::int64_t>::min(), 0},
                      DriveCase{true, true, ~0ull, kMax / static_cast<std::int64_t>(MB) + 1, 3},
                      DriveCase{true, true, ~0ull, kMax, 3}));

class WindowsFileSystemDiagTest : public bs::test::ScratchTest {};

TEST_F(WindowsFileSystemDiagTest, ChecksARealFolder) {
    WindowsFileSystemDiag diag;
    const std::string folder = (Root() / "tmp").string();
    EXPECT_EQ(diag.CheckDrive(folder, 0), DriveCheckResult::Ok);
    // The largest requirement whose byte count still fits, so the refusal comes from comparing
    // with the real free space and not from the overflow rule.
    EXPECT_EQ(diag.CheckDrive(folder, kMax / static_cast<std::int64_t>(MB)), DriveCheckResult::NotEnoughSpace);
}

// A folder that is missing or not absolute gives an exception, not one of the result codes.
TEST_F(WindowsFileSystemDiagTest, UnusableFoldersAreErrors) {
    WindowsFileSystemDiag diag;
    EXPECT_THROW(diag.CheckDrive((Root() / "missing").string(), 0), Error);
    EXPECT_THROW(diag.CheckDrive("relative/folder", 0), Error);
}

// Root may write anywhere: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using WindowsFileSystemDiagUnprivilegedTest = WindowsFileSystemDiagTest;

TEST_F(WindowsFileSystemDiagUnprivilegedTest, AFolderWithoutFullControlIsReportedAsSuch) {
    WindowsFileSystemDiag diag;
    const auto locked = Root() / "locked";
    std::filesystem::create_directories(locked);
    // Windows: a rule list allowing the user reading and listing holds no full-control rule.
    if (const auto why = bs::test::DenyWriting(locked)) GTEST_SKIP() << *why;
    EXPECT_EQ(diag.CheckDrive(locked.string(), 0), DriveCheckResult::NoFullControl);
    bs::test::AllowAll(locked);
    // The same folder passes once its rights are back, so the earlier answer came from the rights
    // and not from the path or the space.
    EXPECT_EQ(diag.CheckDrive(locked.string(), 0), DriveCheckResult::Ok);
}

} // namespace
} // namespace bs::core
