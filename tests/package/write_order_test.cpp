// Unpacking decodes and writes on separate threads: entries still land in archive order, errors
// of either side reach the caller in archive order, and cancellation ends the unpacking.
#include <gtest/gtest.h>

#include <cstring>

#include "common/errors.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using tools::FileEntry;
using tools::TarEntrySpec;

class WriteOrderTest : public test::PackageTest {
protected:
    // The error text of unpacking `tar` (cut to `keep` bytes), or "no error".
    std::string Unpack(const std::string& tar, std::size_t keep = std::string::npos) {
        tools::WriteFile(Pkg(), tools::PackageBytes(tar.substr(0, keep), "", ""));
        try {
            PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }
    static std::string Numbered(int i) { return "n/" + std::to_string(i) + ".txt"; }
};

TEST_F(WriteOrderTest, LaterEntriesOfTheSameNameWin) {
    const std::string big(3 << 20, 'B');
    const struct {
        const char* name;
        std::vector<std::string> contents; // in archive order; the last one must stay
    } cases[] = {
        {"three small", {"one", "two", "three"}},
        {"big then small", {big, "small"}},
        {"small then big", {"small", big}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TarEntrySpec> entries;
        for (const std::string& content : c.contents) {
            entries.push_back(FileEntry("same.bin", content));
        }
        EXPECT_EQ(Unpack(tools::TarBytes(entries)), "no error");
        EXPECT_EQ(ReadBytes(Dest() / "same.bin"), c.contents.back());
    }
}

TEST_F(WriteOrderTest, ManySmallFilesAllLandWhole) {
    std::vector<TarEntrySpec> entries;
    for (int i = 0; i < 1201; ++i) { // not a multiple of any batch size
        entries.push_back(FileEntry(Numbered(i), std::string(static_cast<std::size_t>(i % 700), 'a' + i % 26)));
    }
    EXPECT_EQ(Unpack(tools::TarBytes(entries)), "no error");
    for (int i = 0; i < 1201; ++i) {
        ASSERT_EQ(ReadBytes(Dest() / Numbered(i)), entries[static_cast<std::size_t>(i)].Data) << i;
    }
}

TEST_F(WriteOrderTest, AWriteErrorComesBeforeALaterDecodingError) {
    // Entry 1 fails on the writer's side (a folder stands at its target); the data breaks off in
    // entry 40, which the decoding side reaches first. The caller sees the earlier error, and
    // nothing after entry 1 is written.
    std::vector<TarEntrySpec> entries = {FileEntry("first.txt", "1"), FileEntry("taken", "x")};
    for (int i = 2; i < 41; ++i) {
        entries.push_back(FileEntry(Numbered(i), std::string(3000, 'd')));
    }
    fs::create_directories(Dest() / "taken");
    const std::string tar = tools::TarBytes(entries, tools::TarFormat::Gnu);
    EXPECT_EQ(Unpack(tar, tar.size() - 4000), "Cannot create '" + (Dest() / "taken").string() +
                                                  "' because a file or directory with the same name already exists.");
    EXPECT_EQ(ReadBytes(Dest() / "first.txt"), "1");
    EXPECT_FALSE(fs::exists(Dest() / "n"));
}

TEST_F(WriteOrderTest, ADecodingErrorComesAfterEveryEntryBeforeIt) {
    std::vector<TarEntrySpec> entries;
    for (int i = 0; i < 200; ++i) {
        entries.push_back(FileEntry(Numbered(i), std::to_string(i)));
    }
    entries.push_back(FileEntry("cut.bin", std::string(100000, 'c')));
    const std::string tar = tools::TarBytes(entries, tools::TarFormat::Gnu);
    EXPECT_EQ(Unpack(tar, tar.size() - 60000), "Unable to read beyond the end of the stream.");
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ReadBytes(Dest() / Numbered(i)), std::to_string(i)) << i;
    }
    EXPECT_FALSE(fs::exists(Dest() / "cut.bin"));
}

TEST_F(WriteOrderTest, ARefusedEntryStopsTheWritesAfterIt) {
    std::vector<TarEntrySpec> entries = {FileEntry("before.txt", "b"),
                                         {.Name = "link", .Type = '2', .LinkName = "before.txt"}};
    for (int i = 0; i < 100; ++i) {
        entries.push_back(FileEntry(Numbered(i), "after"));
    }
    EXPECT_EQ(Unpack(tools::TarBytes(entries, tools::TarFormat::Gnu)),
              "Entry type 'SymbolicLink' not supported for extraction.");
    EXPECT_EQ(ReadBytes(Dest() / "before.txt"), "b");
    EXPECT_FALSE(fs::exists(Dest() / "n"));
}

// Yields tar data in small reads and triggers a stop after a number of them.
class StoppingSource final : public io::ByteSource {
public:
    StoppingSource(std::string data, int stopAfterReads) : data_(std::move(data)), stopAfter_(stopAfterReads) {}
    std::size_t Read(std::span<std::byte> buffer) override {
        if (++reads_ == stopAfter_) {
            stop_.request_stop();
        }
        const std::size_t n = std::min({buffer.size(), data_.size() - position_, std::size_t{4096}});
        std::memcpy(buffer.data(), data_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::stop_source stop_;

private:
    std::string data_;
    std::size_t position_ = 0;
    int stopAfter_;
    int reads_ = 0;
};

TEST_F(WriteOrderTest, CancellationAtAnyPointEndsTheUnpackingAsCancelled) {
    std::vector<TarEntrySpec> entries;
    for (int i = 0; i < 300; ++i) {
        entries.push_back(FileEntry(Numbered(i), std::string(2000, 'c')));
    }
    const std::string tar = tools::TarBytes(entries);
    fs::create_directories(Dest());
    // Stops at different depths of the archive; repeated, so a lost wake-up shows as a hang.
    for (int stopAfter = 1; stopAfter < 150; stopAfter += 7) {
        SCOPED_TRACE(stopAfter);
        StoppingSource source(tar, stopAfter);
        EXPECT_THROW(PackageUtilities::HandleTarExtractionAsync(source, Dest(), source.stop_.get_token()),
                     CancelledError);
        EXPECT_FALSE(fs::exists(Dest() / Numbered(299)));
    }
}

} // namespace
} // namespace bs::package
