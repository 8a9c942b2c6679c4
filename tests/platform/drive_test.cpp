/*
 * Checks the drive queries against real folders in a scratch tree: which root or mount point holds
 * a path, whether a folder exists, how much space is free and whether the user has full control.
 * Where the system can answer the same question, the expected value is read from it directly and
 * not hard-coded. Tests that need one system's semantics are compiled for that system, while the
 * table at the end checks the Windows path rules as pure text on both.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/errors.hpp"
#include "platform/drive.hpp"
#include "platform/paths.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

class DriveTest : public bs::test::ScratchTest {};

#ifdef _WIN32
TEST_F(DriveTest, PathRootIsTheDriveOfAnAbsolutePath) {
    EXPECT_EQ(PathRoot("C:\\var\\cache"), "C:\\");
    EXPECT_EQ(PathRoot("relative\\path"), "");
    EXPECT_EQ(PathRoot(""), "");
}

TEST_F(DriveTest, DriveRootIsTheDriveHoldingTheFolder) {
    // The expected drive comes from the scratch folder itself, so the test holds on whichever
    // drive that lies. The second check adds three missing levels, which must not change the
    // answer.
    const fs::path folder = Root() / "tmp";
    const std::string drive = folder.root_name().string() + "\\";
    EXPECT_EQ(DriveRoot(folder.string()), drive);
    EXPECT_EQ(DriveRoot((folder / "not" / "yet" / "there").string()), drive);
}

// An empty path, a network share and a path rooted without a drive name no letter drive, so each
// is refused and not resolved against the current one.
TEST_F(DriveTest, DriveRootNeedsALetterDrive) {
    EXPECT_THROW(DriveRoot(""), ArgumentError);
    EXPECT_THROW(DriveRoot("\\\\server\\share\\x"), ArgumentError);
    EXPECT_THROW(DriveRoot("\\rooted"), ArgumentError);
}
#else
TEST_F(DriveTest, PathRootIsTheSlashOfAnAbsolutePath) {
    EXPECT_EQ(PathRoot("/var/cache"), "/");
    EXPECT_EQ(PathRoot("relative/path"), "");
    EXPECT_EQ(PathRoot(""), "");
}

TEST_F(DriveTest, DriveRootIsTheMountPointHoldingTheFolder) {
    const fs::path folder = Root() / "tmp";
    const std::string drive = DriveRoot(folder.string());
    // Two paths on one file system share st_dev. That is how the test recognises the mount point:
    // same device as the folder, different device from its own parent.
    struct stat a {}, b {};
    ASSERT_EQ(stat(drive.c_str(), &a), 0);
    ASSERT_EQ(stat(folder.c_str(), &b), 0);
    EXPECT_EQ(a.st_dev, b.st_dev) << drive;
    const std::string above = fs::path(drive).parent_path().string();
    // "/" is its own parent, so the comparison with the parent would fail there.
    if (drive != "/") {
        ASSERT_EQ(stat(above.c_str(), &b), 0);
        EXPECT_NE(a.st_dev, b.st_dev) << "the parent of " << drive << " is on the same volume";
    }
    // The folder may be reached through a link, in which case the mount point is a prefix of its
    // resolved path and not of the path as written.
    EXPECT_TRUE(fs::path(folder).string().starts_with(drive) ||
                fs::canonical(folder).string().starts_with(drive));
    // Missing parts of the path do not matter; the nearest existing folder decides.
    EXPECT_EQ(DriveRoot((folder / "not" / "yet" / "there").string()), drive);
    EXPECT_EQ(DriveRoot("/"), "/");

    struct stat proc {}, slash {};
    // Checked only where /proc is a mount of its own; elsewhere the answer would be another mount
    // point.
    if (stat("/proc", &proc) == 0 && stat("/", &slash) == 0 && proc.st_dev != slash.st_dev) {
        EXPECT_EQ(DriveRoot("/proc/self/fd"), "/proc");
    }
}

TEST_F(DriveTest, DriveRootNeedsAnAbsolutePath) {
    EXPECT_THROW(DriveRoot("relative"), ArgumentError);
    EXPECT_THROW(DriveRoot(""), ArgumentError);
    // Without a leading slash this is a relative path on POSIX, whatever it means on Windows.
    EXPECT_THROW(DriveRoot("C:\\Games"), ArgumentError);
}

#endif

TEST_F(DriveTest, FolderExistsOnlyForFolders) {
    const fs::path file = Root() / "file";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FolderExists((Root() / "home").string()));
    // The link must count as the folder it points to. On Windows a failed link skips the rest of
    // the test; elsewhere it is a failure and the remaining checks still run.
    if (const auto error = bs::test::MakeSymlink(Root() / "home", Root() / "link", true); !error) {
        EXPECT_TRUE(FolderExists((Root() / "link").string()));
    } else {
#ifdef _WIN32
        GTEST_SKIP() << "Wine cannot make a usable folder link (CreateSymbolicLinkW: " << error.message() << ")";
#else
        ADD_FAILURE() << "no folder link: " << error.message();
#endif
    }
    EXPECT_FALSE(FolderExists(file.string()));
    EXPECT_FALSE(FolderExists((Root() / "missing").string()));
    EXPECT_FALSE(FolderExists(""));
}

TEST_F(DriveTest, FreeBytesAreThoseAvailableToTheUser) {
    const std::string folder = (Root() / "tmp").string();
#ifdef _WIN32
    // Other programs write to the same disk meanwhile: the figure is compared with the caller's
    // available bytes read just before and just after it, allowing for what they wrote between.
    const auto availableToCaller = [&] {
        ULARGE_INTEGER available{};
        EXPECT_TRUE(GetDiskFreeSpaceExW((Root() / "tmp").c_str(), &available, nullptr, nullptr));
        return static_cast<std::uint64_t>(available.QuadPart);
    };
    const std::uint64_t before = availableToCaller();
    const std::uint64_t free = FreeBytesAvailable(folder);
    const std::uint64_t after = availableToCaller();
    // 256 MiB, or 268435456 bytes. It is added to the smaller side of each comparison below and
    // never subtracted, since an unsigned difference would wrap around on a nearly full disk.
    constexpr std::uint64_t slack = std::uint64_t{256} << 20;
    EXPECT_GT(free, 0u);
    EXPECT_GE(free + slack, std::min(before, after));
    EXPECT_LE(free, std::max(before, after) + slack);
#else
    struct statvfs info {};
    ASSERT_EQ(statvfs(folder.c_str(), &info), 0);
    const std::uint64_t free = FreeBytesAvailable(folder);
    // f_bfree also counts blocks reserved for privileged users, so it is an upper bound for what
    // an ordinary user may take. Both counts are in units of f_frsize, hence the remainder of 0
    // below.
    EXPECT_LE(free, static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize);
    EXPECT_EQ(free % info.f_frsize, 0u);
#endif
    EXPECT_THROW(FreeBytesAvailable((Root() / "missing").string()), NotFoundError);
}

TEST_F(DriveTest, FullControlMeansReadWriteAndEnter) {
    const fs::path folder = Root() / "cache";
    fs::create_directory(folder);
    EXPECT_TRUE(HasFullControlRule(folder.string()));
#ifdef _WIN32
    // A folder whose only rule grants reading and writing, not full control.
    EXPLICIT_ACCESS_W access{};
    wchar_t everyone[] = L"EVERYONE";
    BuildExplicitAccessWithNameW(&access, everyone, GENERIC_READ | GENERIC_WRITE, SET_ACCESS, NO_INHERITANCE);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    std::wstring name = folder.wstring();
    // The protected flag stops rules inherited from the parent folder from being merged in; one of
    // those could grant full control and spoil the case.
    const DWORD set = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS));
    // The rules are read back because a successful call does not prove that they were stored. The
    // list points into the descriptor, so its count must be taken before the descriptor is freed.
    PACL read = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &read,
                                    nullptr, &descriptor), static_cast<DWORD>(ERROR_SUCCESS));
    const bool kept = read != nullptr && read->AceCount == 1;
    LocalFree(descriptor);
    if (kept) {
        EXPECT_FALSE(HasFullControlRule(folder.string()));
    }
#endif
    EXPECT_THROW(HasFullControlRule((Root() / "missing").string()), NotFoundError);
    std::ofstream(Root() / "file") << "x";
    EXPECT_THROW(HasFullControlRule((Root() / "file").string()), NotFoundError);
#ifdef _WIN32
    // The skip waits until here so that the checks for a missing folder and for a file run even
    // where the rules were not kept.
    if (!kept) GTEST_SKIP() << "Wine does not keep a folder's access rules (SetNamedSecurityInfoW is accepted)";
#endif
}

#ifndef _WIN32
// POSIX: mount points and file modes (the Windows forms are the drive and ACL tests above).
TEST_F(DriveTest, MessagesNameTheMountPointThatWasMeasured) {
    // /proc is a file system of its own, mounted below "/".
    EXPECT_EQ(DriveNameForMessages("/proc/self", (Root() / "tmp" / "cache").string()), "/proc");
    // The first path decides while it is absolute. A relative one gives way to the second, so
    // "relative" with "/cache" yields "/", and two relative paths yield an empty name.
    EXPECT_EQ(DriveNameForMessages("/proc/self", "/proc/self"), DriveRoot("/proc/self"));
    EXPECT_EQ(DriveNameForMessages("relative", "/cache"), "/");
    EXPECT_EQ(DriveNameForMessages("relative", "cache"), "");
}

// Root may do anything in any folder: CI runs these tests as an unprivileged user
// (scripts/test-unprivileged.sh).
using DriveUnprivilegedTest = DriveTest;

TEST_F(DriveUnprivilegedTest, AFolderMissingAnyOfReadWriteAndEnterHasNoFullControl) {
    if (geteuid() == 0) GTEST_SKIP() << "root may do anything; needs an unprivileged user";
    const fs::path folder = Root() / "cache";
    fs::create_directory(folder);
    // Each mode lacks one of the owner's three rights: 0500 writing, 0300 reading, 0600 entering.
    // Restoring 0700 afterwards shows that the mode alone made the difference.
    for (mode_t mode : {0500, 0300, 0600}) {
        chmod(folder.c_str(), mode);
        EXPECT_FALSE(HasFullControlRule(folder.string())) << std::oct << mode;
    }
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(HasFullControlRule(folder.string()));
}
#endif

// One path with both answers expected for it. The path root may be empty for a path that still has
// a drive root, as with the bare letter "F".
struct RootCase {
    const char* path;
    const char* pathRoot;
    const char* driveRoot;  // nullptr: argument error
};

void PrintTo(const RootCase& c, std::ostream* out) { *out << "[" << c.path << "]"; }

class WindowsRootTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(WindowsRootTest, FollowsTheDriveRules) {
    const RootCase& c = GetParam();
    EXPECT_EQ(WindowsPathRoot(c.path), c.pathRoot);
    if (c.driveRoot != nullptr) {
        EXPECT_EQ(WindowsDriveRoot(c.path), c.driveRoot);
    } else {
        EXPECT_THROW(WindowsDriveRoot(c.path), ArgumentError);
    }
}

// The path root keeps what was written, with slashes turned into backslashes: "E:relative" gives
// "E:", while its drive root is completed to "E:\". A lone letter is taken as a drive, but a digit
// is not, and shares and rooted paths have a path root without a drive root.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsRootTest,
    ::testing::Values(RootCase{R"(C:\ProgramData\Studio)", R"(C:\)", R"(C:\)"},
                      RootCase{"d:/Games/x", R"(d:\)", R"(d:\)"},
                      RootCase{"E:", "E:", R"(E:\)"},
                      RootCase{"E:relative", "E:", R"(E:\)"},
                      RootCase{"F", "", R"(F:\)"},
                      RootCase{"1", "", nullptr},
                      RootCase{"", "", nullptr},
                      RootCase{R"(\\server\share\dir)", R"(\\server\share)", nullptr},
                      RootCase{"//server/share", R"(\\server\share)", nullptr},
                      RootCase{R"(\rooted\path)", R"(\)", nullptr},
                      RootCase{R"(relative\path)", "", nullptr},
                      RootCase{R"(1:\x)", "", nullptr}));

} // namespace
} // namespace bs::platform
