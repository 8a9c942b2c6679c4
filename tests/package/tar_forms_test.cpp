// Every tar header form the packages may use, long and non-ASCII names, and the end of the archive.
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
using tools::TarEntrySpec;
using tools::TarFormat;

// Each test here builds tar bytes, wraps them in a package with a blank password and unpacks that
// through the public call, so the tar reader is tested together with the layers around it.
class TarFormsTest : public test::PackageTest {
protected:
    void UnpackTar(const std::string& tar, const fs::path& dest) {
        tools::WriteFile(Pkg(), tools::PackageBytes(tar, "", ""));
        PackageUtilities::DecompressPackageToFolderAsync(Pkg(), dest, "", "");
    }
    void UnpackTar(const std::string& tar) { UnpackTar(tar, Dest()); }
    // Compared in full with the thrown text, so a cut archive must end in exactly this error and
    // not merely in some InvalidDataError.
    static std::string EndOfStreamMessage() { return "Unable to read beyond the end of the stream."; }
};

TEST_F(TarFormsTest, EachHeaderFormGivesTheSameFiles) {
    // The name is 140 characters long, over the 100 bytes of a tar header's name field. Ustar can
    // still hold it by splitting it at a slash into prefix and name. V7 has no prefix field, so
    // that form goes without this entry.
    const std::string longName = std::string(60, 'd') + "/" + std::string(70, 'e') + "/file.txt";
    for (const TarFormat format : {TarFormat::Ustar, TarFormat::Pax, TarFormat::Gnu, TarFormat::V7}) {
        SCOPED_TRACE(static_cast<int>(format));
        fs::remove_all(Dest());
        // Type '\0' is the old mark of a regular file and '7' that of a contiguous one. Both have
        // to end up on disk as ordinary files.
        std::vector<TarEntrySpec> entries = {
            {.Name = "plain.txt", .Data = "p"},
            {.Name = "nul-type.txt", .Type = '\0', .Data = "n"},
            {.Name = "contiguous.txt", .Type = '7', .Data = "c"},
        };
        if (format != TarFormat::V7) {
            entries.push_back({.Name = longName, .Data = "long"});
        }
        UnpackTar(tools::TarBytes(entries, format));
        EXPECT_EQ(ReadBytes(Dest() / "plain.txt"), "p");
        EXPECT_EQ(ReadBytes(Dest() / "nul-type.txt"), "n");
        EXPECT_EQ(ReadBytes(Dest() / "contiguous.txt"), "c");
        if (format != TarFormat::V7) {
            EXPECT_EQ(ReadBytes(Dest() / longName), "long");
        }
    }
}

TEST_F(TarFormsTest, VeryLongNamesFromPaxAndGnuAreTakenWhole) {
    std::string name;
    // Twelve folders of 20 letters and a slash make 252 characters, and "leaf.bin" brings the name
    // to 260. Ustar's split fields hold no more than 155 + 1 + 100, so the name has to come from a
    // pax record or a GNU long-name entry.
    for (int i = 0; i < 12; ++i) {
        name += std::string(20, static_cast<char>('a' + i)) + "/";
    }
    name += "leaf.bin";
    for (const TarFormat format : {TarFormat::Pax, TarFormat::Gnu}) {
        // A folder of its own per form: MinGW's remove_all cannot empty a tree this deep.
        const fs::path dest = Root() / ("dest-" + std::to_string(static_cast<int>(format)));
        UnpackTar(tools::TarBytes({{.Name = name, .Data = "whole"}}, format), dest);
        // With the destination in front, the path is longer than the 260 characters that ordinary
        // Windows path calls accept, hence the long form for reading it back.
        EXPECT_EQ(ReadBytes(bs::test::LongForm(dest / name)), "whole");
    }
}

TEST_F(TarFormsTest, NonAsciiNamesAreUtf8) {
    // Greek, Cyrillic, Latin-1 and one character beyond the 16-bit range (a surrogate pair in
    // Windows' wide names).
    const std::string name = "Ελληνικά/файл-ü-🎮.txt";
    for (const TarFormat format : {TarFormat::Pax, TarFormat::Gnu, TarFormat::Ustar}) {
        fs::remove_all(Dest());
        UnpackTar(tools::TarBytes({{.Name = name, .Data = "utf8"}}, format));
        // The u8 literal makes fs::path take the bytes as UTF-8 on every system. A plain narrow
        // string would go through the code page on Windows and could name another file.
        EXPECT_EQ(ReadBytes(Dest() / fs::path(std::u8string(u8"Ελληνικά/файл-ü-🎮.txt"))), "utf8");
    }
}

TEST_F(TarFormsTest, NamesThatAreNotUtf8AreRefused) {
    tools::TarWriter tar(TarFormat::Ustar);
    // The byte E9 is a Latin-1 letter, but in UTF-8 it opens a three-byte sequence, and the dot
    // after it cannot continue one. Entries are handled in order, so "ok.txt" is already on disk
    // when the bad name ends the run.
    tar.Add(tools::FileEntry("ok.txt", "1")).Add(tools::FileEntry("caf\xe9.txt", "2")).Add(tools::FileEntry("later.txt", "3"));
    tools::WriteFile(Pkg(), tools::PackageBytes(tar.End().Bytes(), "", ""));
    EXPECT_THROW(PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", ""), InvalidDataError);
    EXPECT_EQ(ReadBytes(Dest() / "ok.txt"), "1");
    EXPECT_FALSE(fs::exists(Dest() / "later.txt"));
}

TEST_F(TarFormsTest, PaxGlobalHeaderIsConsumedAndNotWritten) {
    tools::TarWriter tar(TarFormat::Pax);
    tar.AddPaxGlobal({{"comment", "made by a test"}});
    tar.Add({.Name = "after.txt", .Data = "a"});
    UnpackTar(tar.End().Bytes());
    EXPECT_EQ(ReadBytes(Dest() / "after.txt"), "a");
    // Exactly one item in the folder shows that the global header left no file of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dest()), fs::directory_iterator()), 1);
}

TEST_F(TarFormsTest, OneZeroBlockEndsTheArchiveAndWhatFollowsIsNeverRead) {
    // The tails are nothing, 1000 bytes that do not fill whole 512-byte blocks, and text with a
    // nonzero first byte. If reading went on past the zero block, the last two would be taken for
    // headers.
    for (const std::string& junk : {std::string(), std::string(1000, 'J'), std::string("\x01 not tar at all")}) {
        fs::remove_all(Dest());
        tools::TarWriter tar(TarFormat::Ustar);
        tar.Add({.Name = "only.txt", .Data = "o"}).End(1).AddRaw(junk);
        UnpackTar(tar.Bytes());
        EXPECT_EQ(ReadBytes(Dest() / "only.txt"), "o");
    }
}

TEST_F(TarFormsTest, JunkAfterTheEndOfTheBrotliStreamIsNeverRead) {
    const std::string tar = tools::TarBytes({{.Name = "x", .Data = "1"}});
    // The junk is appended after compression, so it lies outside the brotli stream and not in the
    // tar data, as in the test before.
    std::string package = tools::BrotliCompress(tar) + "trailing junk that is no brotli";
    tools::WriteFile(Pkg(), package);
    PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
    EXPECT_EQ(ReadBytes(Dest() / "x"), "1");
}

TEST_F(TarFormsTest, EmptyArchiveWithOnlyTheEndBlockIsComplete) {
    UnpackTar(tools::TarWriter(TarFormat::Ustar).End().Bytes());
    // is_empty throws for a path that does not exist, so this also shows that the destination is
    // created when no entry needs it.
    EXPECT_TRUE(fs::is_empty(Dest()));
}

TEST_F(TarFormsTest, StreamEndingBeforeTheEndBlockIsBroken) {
    // The 700 bytes of "a.txt" are padded to 1024, so the second header starts at 512 + 1024 =
    // 1536 and the second entry ends at 2560.
    const std::string whole = tools::TarBytes({{.Name = "a.txt", .Data = std::string(700, 'a')}, {.Name = "b.txt", .Data = "b"}});
    const std::size_t cuts[] = {
        0,                  // nothing at all
        100,                // inside the first header
        512 + 300,          // inside the data
        512 + 1024,         // at a header boundary, after the first entry
        512 + 1024 + 512 + 512, // after the last entry, without an end block
    };
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        // Cleared before each cut, so that the check after the loop sees only what the last cut
        // wrote.
        fs::remove_all(Dest());
        EXPECT_THAT([&] { UnpackTar(whole.substr(0, cut)); },
                    ::testing::ThrowsMessage<InvalidDataError>(EndOfStreamMessage()));
    }
    EXPECT_EQ(ReadBytes(Dest() / "a.txt"), std::string(700, 'a')); // the last cut kept earlier entries
}

} // namespace
} // namespace bs::package
