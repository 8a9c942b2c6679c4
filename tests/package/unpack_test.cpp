// Unpacking whole packages: layering, names, overwrite, times, folder creation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using ::testing::ThrowsMessage;
using tools::TarEntrySpec;

// The error text of a write refused because a file or folder of that name is in the way.
std::string NameTaken(const fs::path& path) {
    // The whole text is compared, so callers must pass the path in the same spelling as the
    // unpacker's target.
    return "Cannot create '" + path.string() + "' because a file or directory with the same name already exists.";
}

class UnpackTest : public test::PackageTest {
protected:
    // Reads the package that the test wrote to Pkg() before. The defaults fit a package written
    // without password and IV.
    void Unpack(const std::string& password = {}, const std::string& iv = {}) {
        PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), password, iv);
    }
};

TEST_F(UnpackTest, PlainAndEncryptedPackagesUnpackTheSameFiles) {
    const std::vector<TarEntrySpec> entries = {
        {.Name = "a.txt", .Data = "alpha"},
        {.Name = "sub/deeper/b.bin", .Data = std::string(300000, 'b')},
        {.Name = "empty.txt", .Data = ""},
    };
    // The two IVs differ only in the case with the password " \t": a blank password means a plain
    // package, so neither IV matters there. With a real password both sides get the same IV, be it
    // empty, text or a single blank.
    struct Case { const char* password; const char* writeIv; const char* readIv; };
    for (const Case c : {Case{"", "", ""}, Case{" \t", "ignored", "other"}, Case{"secret", "", ""},
                         Case{"secret", "iv-text", "iv-text"}, Case{"secret", " ", " "}}) {
        SCOPED_TRACE(std::string("password '") + c.password + "' iv '" + c.writeIv + "'");
        fs::remove_all(Dest());
        tools::WritePackage(entries, Pkg(), c.password, c.writeIv);
        Unpack(c.password, c.readIv);
        EXPECT_EQ(ReadBytes(Dest() / "a.txt"), "alpha");
        EXPECT_EQ(ReadBytes(Dest() / "sub/deeper/b.bin"), std::string(300000, 'b'));
        EXPECT_TRUE(fs::is_regular_file(Dest() / "empty.txt"));
        // Unpacking creates a file for an empty entry, whereas an update leaves such entries out.
        EXPECT_EQ(fs::file_size(Dest() / "empty.txt"), 0u);
    }
}

TEST_F(UnpackTest, SetsLastWriteTimeFromTheEntryAndReplacesExistingFiles) {
    // Both old files are longer than their entries, so writing over them without cutting them off
    // would leave old bytes at the end. The empty entry must cut its file to nothing as well.
    bs::test::WriteBytes(Dest() / "x.txt", "old content that is longer");
    bs::test::WriteBytes(Dest() / "zero.txt", "not empty before");
    tools::WritePackage({{.Name = "x.txt", .Data = "new", .ModificationTime = 1234567890},
                         {.Name = "zero.txt", .Data = "", .ModificationTime = 1000000000}},
                        Pkg());
    Unpack();
    EXPECT_EQ(ReadBytes(Dest() / "x.txt"), "new");
    EXPECT_EQ(bs::test::WriteTimeSeconds(Dest() / "x.txt"), 1234567890);
    EXPECT_EQ(ReadBytes(Dest() / "zero.txt"), "");
    EXPECT_EQ(bs::test::WriteTimeSeconds(Dest() / "zero.txt"), 1000000000);
}

// A backslash counts as a separator on every system, and separators at the start are dropped. The
// second name is \\back\slash.txt once its escapes are resolved, and it lands at back/slash.txt.
TEST_F(UnpackTest, LeadingSeparatorsAndBackslashesLandBelowTheDestination) {
    tools::WritePackage({{.Name = "/rooted.txt", .Data = "1"},
                         {.Name = "\\\\back\\slash.txt", .Data = "2"},
                         {.Name = "mixed/sep\\arated.txt", .Data = "3"}},
                        Pkg(), "", "", tools::TarFormat::Gnu);
    Unpack();
    EXPECT_EQ(ReadBytes(Dest() / "rooted.txt"), "1");
    EXPECT_EQ(ReadBytes(Dest() / "back/slash.txt"), "2");
    EXPECT_EQ(ReadBytes(Dest() / "mixed/sep/arated.txt"), "3");
}

TEST_F(UnpackTest, LargeEntriesStreamThroughIntact) {
    // The size of 5243003 bytes is no multiple of 512, so the last tar block of this entry is
    // partly padding.
    std::string big(5 * 1024 * 1024 + 123, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // Spreads the index over the byte values, so that a lost, repeated or swapped chunk shows
        // up in the comparison. The first three bytes are 0, 0xBB and 0x77.
        big[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    std::vector<TarEntrySpec> entries;
    for (int i = 0; i < 200; ++i) {
        entries.push_back({.Name = "small/" + std::to_string(i), .Data = std::to_string(i * i)});
    }
    // The large entry comes after 200 small ones, so the stream has already passed many headers
    // and paddings when it starts.
    entries.push_back({.Name = "big.dat", .Data = big});
    tools::WritePackage(entries, Pkg(), "pw", "iv");
    Unpack("pw", "iv");
    EXPECT_EQ(ReadBytes(Dest() / "big.dat"), big);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ReadBytes(Dest() / "small" / std::to_string(i)), std::to_string(i * i));
    }
}

TEST_F(UnpackTest, MissingPackageLeavesTheCreatedEmptyDestination) {
    // Two levels that do not exist yet: the destination is created with its parents before the
    // missing package is noticed, and it stays after the error.
    const fs::path dest = Dest() / "nested" / "cache";
    EXPECT_THROW(PackageUtilities::DecompressPackageToFolderAsync(Root() / "missing.pkg", dest, "", ""),
                 NotFoundError);
    EXPECT_TRUE(fs::is_directory(dest));
    EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(UnpackTest, FolderEntriesAreCreatedAndAcceptedWhenPresent) {
    // "data" exists before the run and must be accepted. "data/empty" has no slash at its end, so
    // its type alone makes it a folder, and "./" stands for the destination itself.
    fs::create_directories(Dest() / "data");
    tools::WritePackage({{.Name = "data/", .Type = '5'},
                         {.Name = "data/img/", .Type = '5'},
                         {.Name = "data/img/a.png", .Data = "png"},
                         {.Name = "data/empty", .Type = '5'},
                         {.Name = "./", .Type = '5'}},
                        Pkg());
    Unpack();
    EXPECT_EQ(ReadBytes(Dest() / "data/img/a.png"), "png");
    EXPECT_TRUE(fs::is_directory(Dest() / "data/empty"));
}

TEST_F(UnpackTest, FolderEntryWhereAFileStandsFails) {
    bs::test::WriteBytes(Dest() / "data", "a file");
    tools::WritePackage({{.Name = "data/", .Type = '5'}}, Pkg());
    EXPECT_THAT([&] { Unpack(); }, ThrowsMessage<IoError>(NameTaken(Dest() / "data")));
    // The file in the way must survive the failed run unchanged.
    EXPECT_EQ(ReadBytes(Dest() / "data"), "a file");
}

TEST_F(UnpackTest, FileEntryWhereAFolderStandsFailsAfterEarlierEntries) {
    fs::create_directories(Dest() / "taken");
    // The clash sits in the middle: the entry before it stays written, and the one after it is
    // never reached.
    tools::WritePackage({{.Name = "first.txt", .Data = "1"}, {.Name = "taken", .Data = "x"}, {.Name = "later.txt", .Data = "3"}},
                        Pkg());
    EXPECT_THAT([&] { Unpack(); }, ThrowsMessage<IoError>(NameTaken(Dest() / "taken")));
    EXPECT_EQ(ReadBytes(Dest() / "first.txt"), "1");
    EXPECT_FALSE(fs::exists(Dest() / "later.txt"));
}

TEST_F(UnpackTest, SeparatorsOnlyNameTargetsTheDestinationAndFails) {
    // The names are one backslash, two backslashes, and a dot between two backslashes. Nothing is
    // left of them below the destination, so the target is the destination folder itself, which
    // cannot be replaced by a file.
    for (const char* name : {"\\", "\\\\", "\\.\\"}) {
        SCOPED_TRACE(name);
        tools::WritePackage({{.Name = name, .Data = "x"}}, Pkg(), "", "", tools::TarFormat::Gnu);
        EXPECT_THAT([&] { Unpack(); }, ThrowsMessage<IoError>(NameTaken(Dest())));
    }
}

// The backslash names above pass the tar reader and fail only when the file is created. A forward
// slash is already refused by the reader, hence the other error type.
TEST_F(UnpackTest, FileEntryNamedLikeAFolderIsDamagedData) {
    // The tar reader takes a file name ending in "/" as a folder, and a folder with data as damage.
    tools::WritePackage({{.Name = "/", .Data = "x"}}, Pkg(), "", "", tools::TarFormat::Gnu);
    EXPECT_THROW(Unpack(), InvalidDataError);
}

TEST_F(UnpackTest, CancellationEndsBeforeTheNextEntry) {
    tools::WritePackage({{.Name = "a", .Data = "1"}, {.Name = "b", .Data = "2"}}, Pkg());
    std::stop_source stop;
    // The stop is requested before the call, so not even the first entry may be written.
    stop.request_stop();
    EXPECT_THROW(PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "", stop.get_token()),
                 CancelledError);
    EXPECT_FALSE(fs::exists(Dest() / "a"));
    EXPECT_FALSE(fs::exists(Dest() / "b"));
}

} // namespace
} // namespace bs::package
