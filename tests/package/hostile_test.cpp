// Hostile entries: names that leave the destination, kinds that are never written, names that
// could not be taken whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using tools::TarEntrySpec;
using tools::TarFormat;

class HostileTest : public test::PackageTest {
protected:
    void UnpackEntries(const std::vector<TarEntrySpec>& entries, TarFormat format = TarFormat::Gnu) {
        tools::WritePackage(entries, Pkg(), "", "", format);
        PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
    }
    std::string ErrorOf(const std::vector<TarEntrySpec>& entries, TarFormat format = TarFormat::Gnu) {
        try {
            UnpackEntries(entries, format);
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }
    // Reads the package at Pkg() into Dest(), as an update of what is there or as an unpack.
    void UnpackOrUpdate(bool update) {
        if (update) {
            PackageReader reader;
            reader.ArchivePath = Pkg().string();
            reader.UpdateFromArchiveAsync(Dest());
        } else {
            PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
        }
    }
};

TEST_F(HostileTest, EntriesLeavingTheDestinationAreSkippedAndTheRestGoOn) {
    const char* names[] = {"../escape.txt", "a/../../escape.txt", "..\\escape.txt", "./../escape.txt",
                           "a/b/../../../escape.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(Root() / "escape.txt");
        UnpackEntries({{.Name = name, .Data = "evil"}, {.Name = "after.txt", .Data = "ok"}});
        EXPECT_FALSE(fs::exists(Root() / "escape.txt"));
        EXPECT_EQ(ReadBytes(Dest() / "after.txt"), "ok");
    }
}

#ifdef _WIN32
// Windows: the join keeps the destination, so a drive prefix becomes a name part with a colon,
// which the file system refuses: the unpacking ends with its error and nothing lands elsewhere.
TEST_F(HostileTest, DrivePrefixedNamesEndTheUnpackingWithTheFileSystemError) {
    const std::string names[] = {(Root() / "abs.txt").string(), "C:/bs-hostile-win.txt", "C:\\bs-hostile-win2.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(Dest());
        EXPECT_NE(ErrorOf({{.Name = name, .Data = "1"}, {.Name = "after.txt", .Data = "a"}}), "no error");
        EXPECT_FALSE(fs::exists(Root() / "abs.txt"));
        EXPECT_FALSE(fs::exists("C:/bs-hostile-win.txt"));
        EXPECT_FALSE(fs::exists("C:/bs-hostile-win2.txt"));
        EXPECT_FALSE(fs::exists(Dest() / "after.txt"));
    }
}

TEST_F(HostileTest, RootedNamesWithoutADriveStayBelowTheDestination) {
    UnpackEntries({{.Name = "/rooted/abs.txt", .Data = "1"}, {.Name = "\\\\back\\abs.txt", .Data = "2"}});
    EXPECT_EQ(ReadBytes(Dest() / "rooted" / "abs.txt"), "1");
    EXPECT_EQ(ReadBytes(Dest() / "back" / "abs.txt"), "2");
}
#else
// POSIX: a drive prefix is an ordinary name part.
TEST_F(HostileTest, AbsoluteAndDrivePrefixedNamesStayBelowTheDestination) {
    UnpackEntries({{.Name = (Root() / "abs.txt").string(), .Data = "1"}, {.Name = "C:/win.txt", .Data = "2"},
                   {.Name = "C:\\win2.txt", .Data = "3"}});
    EXPECT_FALSE(fs::exists(Root() / "abs.txt"));
    EXPECT_EQ(ReadBytes(Dest() / Root().relative_path() / "abs.txt"), "1");
    EXPECT_EQ(ReadBytes(Dest() / "C:" / "win.txt"), "2");
    EXPECT_EQ(ReadBytes(Dest() / "C:" / "win2.txt"), "3");
}
#endif

#ifdef _WIN32
// Windows compares names without regard to case: "../game/x" from ".../Game" is ".../Game/x".
TEST_F(HostileTest, ContainmentIgnoresCaseOnWindows) {
    const fs::path dest = Root() / "Game";
    tools::WritePackage({{.Name = "../game/x", .Data = "inside"}, {.Name = "y", .Data = "ok"}}, Pkg());
    PackageUtilities::DecompressPackageToFolderAsync(Pkg(), dest, "", "");
    EXPECT_EQ(ReadBytes(dest / "x"), "inside");
    EXPECT_EQ(ReadBytes(dest / "y"), "ok");
}
#else
TEST_F(HostileTest, ContainmentComparesNamesExactlyOnThisFileSystem) {
    // "../game/x" from ".../Game" would pass a comparison that ignores case.
    const fs::path dest = Root() / "Game";
    tools::WritePackage({{.Name = "../game/x", .Data = "evil"}, {.Name = "y", .Data = "ok"}}, Pkg());
    PackageUtilities::DecompressPackageToFolderAsync(Pkg(), dest, "", "");
    EXPECT_FALSE(fs::exists(Root() / "game"));
    EXPECT_EQ(ReadBytes(dest / "y"), "ok");
}
#endif

TEST_F(HostileTest, RefusedKindsEndTheUnpackingWithTheirMessages) {
    struct Case { TarEntrySpec entry; const char* message; };
    const Case cases[] = {
        {{.Name = "hard", .Type = '1', .LinkName = "before.txt"}, "Entry type 'HardLink' not supported for extraction."},
        // A target beyond Latin-1, in a PAX record: libarchive keeps it in wide form on Windows.
        {{.Name = "hard-greek", .Type = '1', .LinkName = "\xCE\x95\xCE\xBB.txt"}, "Entry type 'HardLink' not supported for extraction."},
        {{.Name = "soft", .Type = '2', .LinkName = "/etc/passwd"}, "Entry type 'SymbolicLink' not supported for extraction."},
        {{.Name = "chr", .Type = '3'}, "Creating block or character device files is not supported on the current platform."},
        {{.Name = "blk", .Type = '4'}, "Creating block or character device files is not supported on the current platform."},
        {{.Name = "fifo", .Type = '6'}, "Creating fifo files is not supported on the current platform."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.Name);
        fs::remove_all(Dest());
        bs::test::WriteBytes(Dest() / c.entry.Name, "kept"); // a refused kind touches nothing at its target
        EXPECT_EQ(ErrorOf({{.Name = "before.txt", .Data = "b"}, c.entry, {.Name = "after.txt", .Data = "a"}}), c.message);
        EXPECT_EQ(ReadBytes(Dest() / "before.txt"), "b");
        EXPECT_EQ(ReadBytes(Dest() / c.entry.Name), "kept");
        EXPECT_FALSE(fs::exists(Dest() / "after.txt"));
    }
}

TEST_F(HostileTest, EntryTypesNotNamedByThePackageRulesAreRefusedBeforeAnyWrite) {
    // Type flags libarchive would otherwise read as regular files. A kind with a name of its own
    // gives that name; any other flag gives its number.
    const std::pair<char, const char*> types[] = {
        {'8', "56"}, {'9', "57"}, {'B', "66"}, {'C', "67"}, {'E', "69"}, {'I', "73"}, {'Z', "90"},
        {'N', "RenamedOrSymlinked"}, {'S', "SparseFile"}, {'M', "MultiVolume"},
    };
    for (const auto& [flag, name] : types) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(1, flag) + (update ? ", update" : ", unpack"));
            fs::remove_all(Dest());
            bs::test::WriteBytes(Dest() / "odd", "kept");
            tools::WritePackage({{.Name = "before.txt", .Data = "b"}, {.Name = "odd", .Type = flag, .Data = "data"},
                                 {.Name = "after.txt", .Data = "a"}},
                                Pkg(), "", "", TarFormat::Gnu);
            const auto unpackOrUpdate = [&] { UnpackOrUpdate(update); };
            EXPECT_THAT(unpackOrUpdate, ::testing::ThrowsMessage<Error>(std::string("Entry type '") + name +
                                                                        "' not supported for extraction."));
            EXPECT_EQ(ReadBytes(Dest() / "before.txt"), "b");
            EXPECT_EQ(ReadBytes(Dest() / "odd"), "kept");
            EXPECT_FALSE(fs::exists(Dest() / "after.txt"));
        }
    }
}

TEST_F(HostileTest, NameThatCouldNotBeTakenWholeIsAnError) {
    // A malformed PAX record: the reader would fall back to the short header name.
    tools::TarWriter tar(TarFormat::Pax);
    tar.AddRawPaxHeader("999 path=" + std::string(200, 'x') + "/long.txt\n");
    tar.Add({.Name = "short.txt", .Data = "s"});
    tools::WriteFile(Pkg(), tools::PackageBytes(tar.End().Bytes(), "", ""));
    EXPECT_THROW(PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", ""), InvalidDataError);
    EXPECT_FALSE(fs::exists(Dest() / "short.txt"));
}

TEST_F(HostileTest, HugeDeclaredSizeWithoutDataFailsWithoutReservingIt) {
    // 1 TiB declared, a few bytes present: the cut is reported and no space is reserved for it.
    tools::TarWriter tar(TarFormat::Gnu);
    tar.Add({.Name = "huge.bin", .Data = "tiny", .DeclaredSize = std::uint64_t{1} << 40});
    tools::WriteFile(Pkg(), tools::PackageBytes(tar.Bytes(), "", ""));
    EXPECT_THAT([&] { PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", ""); },
                ::testing::ThrowsMessage<InvalidDataError>("Unable to read beyond the end of the stream."));
    if (fs::exists(Dest() / "huge.bin")) {
        EXPECT_LT(fs::file_size(Dest() / "huge.bin"), 1u << 20);
    }
}

TEST_F(HostileTest, FileEntryNamingTheDestinationItselfIsRefusedBeforeItsData) {
    // Each name lands on the destination folder itself. The entry's data is cut short, so a write
    // begun before the refusal (a new file beside the destination, outside it) fails on the cut.
    const std::string taken =
        "Cannot create '" + Dest().string() + "' because a file or directory with the same name already exists.";
    for (const char* name : {".", "a/..", "a\\..", "./.", "a/b/../..", "\\.\\"}) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(name) + (update ? ", update" : ", unpack"));
            fs::remove_all(Dest());
            fs::create_directories(Dest());
            tools::TarWriter tar(TarFormat::Gnu);
            tar.Add({.Name = "before.txt", .Data = "b"});
            tar.Add({.Name = name, .Data = "data", .DeclaredSize = 1u << 20});
            tools::WriteFile(Pkg(), tools::PackageBytes(tar.Bytes(), "", ""));
            const auto unpackOrUpdate = [&] { UnpackOrUpdate(update); };
            EXPECT_THAT(unpackOrUpdate, ::testing::ThrowsMessage<IoError>(taken));
            EXPECT_EQ(ReadBytes(Dest() / "before.txt"), "b");
            EXPECT_TRUE(fs::is_directory(Dest()));
        }
    }
}

TEST_F(HostileTest, GarbageInsteadOfATarHeaderIsDamagedData) {
    tools::WriteFile(Pkg(), tools::PackageBytes(std::string(4096, 'Z'), "", ""));
    EXPECT_THROW(PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", ""), InvalidDataError);
}

} // namespace
} // namespace bs::package
