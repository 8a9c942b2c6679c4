// Bringing an unpacked folder up to date: only what differs is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "common/errors.hpp"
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
using bs::test::WriteTimeSeconds;
using ::testing::ThrowsMessage;
using tools::TarEntrySpec;

constexpr std::int64_t OldTime = 1111111111;
// Entries carry this fixed time, so a file that has it was written from the package, while one
// left alone keeps the time it had.
constexpr std::int64_t EntryTime = 1500000000;

// The tests lay out old files in Dest(), build a package and run a PackageReader over the folder.
// Content and write time together then tell whether a file was left alone or replaced.
class UpdateTest : public test::PackageTest {
protected:
    void WriteOld(const std::string& name, const std::string& text) {
        WriteBytes(Dest() / name, text);
        // Sets the file back 175200 hours, about twenty years. A file just written would have a
        // time so close to the update's that a needless rewrite could go unnoticed.
        fs::last_write_time(Dest() / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
    }
    // Writes the package and reads it with the same password and IV. Tests that need a damaged
    // package, a stop token or other reader settings set up their own reader.
    void Update(const std::vector<TarEntrySpec>& entries, const std::string& password = {}, const std::string& iv = {}) {
        tools::WritePackage(entries, Pkg(), password, iv);
        PackageReader reader;
        reader.ArchivePassword = password;
        reader.ArchiveIv = iv;
        reader.ArchivePath = Pkg().string();
        reader.UpdateFromArchiveAsync(Dest());
    }
    static TarEntrySpec File(const std::string& name, const std::string& data) {
        return {.Name = name, .Data = data, .ModificationTime = EntryTime};
    }
};

TEST_F(UpdateTest, WritesOnlyMissingOrDifferingFiles) {
    // One file for each outcome: equal content, equal length with other bytes, another length, and
    // a file that the package does not name. The missing file comes with the entries below.
    WriteOld("same.txt", "same content");
    WriteOld("samelen.txt", "AAAA");
    WriteOld("otherlen.txt", "short");
    WriteOld("untouched.txt", "not in the package");
    // Read back from disk and not computed, so rounding by the file system cannot upset the
    // comparison.
    const std::int64_t before = WriteTimeSeconds(Dest() / "same.txt");
    Update({File("same.txt", "same content"), File("samelen.txt", "BBBB"), File("otherlen.txt", "much longer now"),
            File("new/deep/file.txt", "fresh")});
    EXPECT_EQ(WriteTimeSeconds(Dest() / "same.txt"), before);
    EXPECT_EQ(ReadBytes(Dest() / "samelen.txt"), "BBBB");
    EXPECT_EQ(WriteTimeSeconds(Dest() / "samelen.txt"), EntryTime);
    EXPECT_EQ(ReadBytes(Dest() / "otherlen.txt"), "much longer now");
    EXPECT_EQ(WriteTimeSeconds(Dest() / "otherlen.txt"), EntryTime);
    EXPECT_EQ(ReadBytes(Dest() / "new/deep/file.txt"), "fresh");
    EXPECT_EQ(ReadBytes(Dest() / "untouched.txt"), "not in the package");
}

// A difference in the first, a middle or the last chunk of the data: the part before it is taken
// from the old file, the rest from the archive.
TEST_F(UpdateTest, EntriesDifferingAnywhereAreRewrittenWhole) {
    // The sizes are a single byte, 3145745 bytes and 16781313 bytes. The two larger ones are odd,
    // so they do not end on a block boundary.
    for (const std::size_t size : {std::size_t{1}, std::size_t{3 * 1024 * 1024 + 17}, std::size_t{(16u << 20) + 4097}}) {
        SCOPED_TRACE(size);
        std::string data(size, 'q');
        // One byte in the middle differs from the rest, so the data is not uniform. The changes
        // below go beside it, at size / 2 + 1.
        data[size / 2] = 'm';
        WriteOld("same.bin", data);
        std::vector<TarEntrySpec> entries = {File("same.bin", data)};
        // For 3145745 bytes the positions are 0, 1572873 and 3145744. For one byte they are 0, 1
        // and 0, so "differs-at-0" is in the package twice with the same content, and the second
        // copy finds the file already up to date.
        for (const std::size_t at : {std::size_t{0}, size / 2 + 1, size - 1}) {
            const std::string name = "differs-at-" + std::to_string(at);
            WriteOld(name, data);
            entries.push_back(File(name, data));
            // Position 1 lies outside the one-byte data, so it is held to the last index, 0. The
            // file name keeps the position as it was.
            entries.back().Data[std::min(at, size - 1)] = 'r';
        }
        const std::int64_t before = WriteTimeSeconds(Dest() / "same.bin");
        Update(entries, "pw", "iv");
        EXPECT_EQ(WriteTimeSeconds(Dest() / "same.bin"), before);
        // Starts at 1 because entry 0 is "same.bin", which must not be rewritten and is checked
        // above.
        for (std::size_t i = 1; i < entries.size(); ++i) {
            EXPECT_EQ(ReadBytes(Dest() / entries[i].Name), entries[i].Data) << entries[i].Name;
            EXPECT_EQ(WriteTimeSeconds(Dest() / entries[i].Name), EntryTime) << entries[i].Name;
        }
        // Files of one size must not be found by the next round, where "differs-at-0" occurs
        // again.
        fs::remove_all(Dest());
    }
}

// An update passes over an entry without data: it neither empties an existing file nor creates a
// missing one. Unpacking does write such files.
TEST_F(UpdateTest, EmptyEntriesAreNeverWritten) {
    WriteOld("has-content.txt", "keep me");
    Update({File("has-content.txt", ""), File("missing-empty.txt", "")});
    EXPECT_EQ(ReadBytes(Dest() / "has-content.txt"), "keep me");
    EXPECT_FALSE(fs::exists(Dest() / "missing-empty.txt"));
}

TEST_F(UpdateTest, FolderEntriesAreCreatedOrAccepted) {
    fs::create_directories(Dest() / "exists");
    // Covers a folder that is there, one that is not, and a file placed in the folder just made.
    Update({{.Name = "exists/", .Type = '5'}, {.Name = "made/", .Type = '5'}, File("made/x", "x")});
    EXPECT_TRUE(fs::is_directory(Dest() / "made"));
    EXPECT_EQ(ReadBytes(Dest() / "made/x"), "x");
}

TEST_F(UpdateTest, FolderAtAFileTargetFails) {
    fs::create_directories(Dest() / "taken");
    EXPECT_THAT([&] { Update({File("taken", "x")}); },
                ThrowsMessage<IoError>("Cannot create '" + (Dest() / "taken").string() +
                                       "' because a file or directory with the same name already exists."));
}

TEST_F(UpdateTest, EntriesLeavingTheDestinationAreSkipped) {
    // "../out.txt" would land in Root(), beside the destination. "C:evil.txt" has no slash after
    // the colon and on Windows means the current folder of drive C. These entries are passed over
    // without an error, so the last one must still arrive.
    Update({File("../out.txt", "evil"), File("C:/Windows/evil.txt", "evil"), File("C:evil.txt", "evil"),
            File("after.txt", "ok")});
    EXPECT_FALSE(fs::exists(Root() / "out.txt"));
    // Only "after.txt" landed: no "C:" folder below the destination (and, on Windows, nothing
    // on drive C: itself).
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dest())) names.push_back(entry.path().filename().string());
    // Comparing the whole listing also catches a stray item under a name that nobody thought to
    // check.
    EXPECT_EQ(names, std::vector<std::string>{"after.txt"});
#ifdef _WIN32
    EXPECT_FALSE(fs::exists("C:/Windows/evil.txt"));
    // A relative path on drive C, so this looks in that drive's current folder, not in its root.
    EXPECT_FALSE(fs::exists("C:evil.txt"));
#endif
    EXPECT_EQ(ReadBytes(Dest() / "after.txt"), "ok");
}

TEST_F(UpdateTest, BlankPasswordReadsAPlainPackageWhateverTheIv) {
    tools::WritePackage({File("p.txt", "plain")}, Pkg());
    PackageReader reader;
    // The package was written without a password, and a single blank must count as none. If it
    // were taken as a password, or the IV were used, the plain data would come out unreadable.
    reader.ArchivePassword = " ";
    reader.ArchiveIv = "anything";
    reader.ArchivePath = Pkg().string();
    reader.UpdateFromArchiveAsync(Dest());
    EXPECT_EQ(ReadBytes(Dest() / "p.txt"), "plain");
}

TEST_F(UpdateTest, EmptyDestinationIsAnArgumentError) {
    // The package itself is valid, so the error can only come from the empty destination.
    tools::WritePackage({File("p.txt", "plain")}, Pkg());
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    EXPECT_THROW(reader.UpdateFromArchiveAsync(""), ArgumentError);
}

TEST_F(UpdateTest, TruncatedPackageFailsAfterEarlierEntries) {
    std::string tar = tools::TarBytes({File("a.txt", "a"), File("b.txt", std::string(5000, 'b'))});
    // Keeps the whole first entry (512 + 512), the second header (512) and 1000 of the 5000 data
    // bytes, 2536 bytes in all.
    tools::WriteFile(Pkg(), tools::PackageBytes(tar.substr(0, 512 + 512 + 512 + 1000), "", ""));
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    EXPECT_THAT([&] { reader.UpdateFromArchiveAsync(Dest()); },
                ThrowsMessage<InvalidDataError>("Unable to read beyond the end of the stream."));
    EXPECT_EQ(ReadBytes(Dest() / "a.txt"), "a");
    // The part that did arrive must not appear under the entry's own name.
    EXPECT_FALSE(fs::exists(Dest() / "b.txt"));
}

TEST_F(UpdateTest, EntryDeclaringMoreDataThanFollowsIsTruncatedData) {
    tools::TarWriter tar(tools::TarFormat::Gnu);
    // Declares 64 GiB but brings 4 bytes. A size field of 11 octal digits ends just below 8 GiB,
    // so a number this large needs GNU's binary form.
    tar.Add({.Name = "huge.bin", .Data = "tiny", .DeclaredSize = std::uint64_t{64} << 30});
    tools::WriteFile(Pkg(), tools::PackageBytes(tar.End().Bytes(), "", ""));
    WriteBytes(Dest() / "huge.bin", "old");
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    EXPECT_THAT([&] { reader.UpdateFromArchiveAsync(Dest()); },
                ThrowsMessage<InvalidDataError>("Unable to read beyond the end of the stream."));
    // The old file may be replaced only once the entry has arrived whole.
    EXPECT_EQ(ReadBytes(Dest() / "huge.bin"), "old");
}

// Sanitizers keep shadow memory for every byte touched, which the peak below would count.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature. The query has its own nested #if because a
// preprocessor without that feature could not parse it, even behind a defined() test on the same
// line.
constexpr bool ShadowMemory = true;
#else
constexpr bool ShadowMemory = false;
#endif
#else
constexpr bool ShadowMemory = false;
#endif

// Peak resident memory of this process while `run` runs, above what was resident before; nullopt
// where the system cannot reset the peak (only Linux can).
std::optional<std::int64_t> PeakGrowthKiB(const std::function<void()>& run) {
    // Finds the line that starts with the key, such as "VmRSS:", and returns its number in KiB.
    // stoll skips the blanks before the number and stops at the unit. The result is -1 if the file
    // or the key is missing.
    const auto status = [](const char* key) -> std::int64_t {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(key, 0) == 0) {
                return std::stoll(line.substr(std::strlen(key)));
            }
        }
        return -1;
    };
    // Writing 5 to this file sets the process's peak resident size back to its current size.
    std::ofstream reset("/proc/self/clear_refs");
    // The flush sends the write out at once. Without it the reset could happen after the run, and
    // a refusal by the system would go unseen here.
    if (!(reset << "5" << std::flush)) {
        return std::nullopt;
    }
    const std::int64_t before = status("VmRSS:");
    // Checks that the reset took effect: the peak may lie at most 1024 KiB above the current size.
    // With 20000 KiB resident, a peak of 21024 is accepted and 21025 gives nullopt.
    if (before < 0 || status("VmHWM:") > before + 1024) {
        return std::nullopt;
    }
    run();
    return status("VmHWM:") - before;
}

TEST_F(UpdateTest, MemoryStaysFlatWhateverTheEntrySize) {
    if (ShadowMemory) {
        GTEST_SKIP() << "a sanitizer's shadow memory grows with every byte touched; measured in the plain build";
    }
    // 96 MiB per entry, three times the growth allowed below, so holding even one entry in memory
    // fails the test.
    constexpr std::size_t Size = 96u << 20;
    {
        // The inner block frees these large strings and the entry list before the measurement
        // starts. Otherwise they would be part of the starting size and could hide growth.
        std::string data(Size, 'z');
        WriteOld("same.bin", data);
        WriteOld("differs.bin", data);
        const std::string same = data;
        // Only the last byte differs, so the update has to compare the entire file before it knows
        // that it must write.
        data.back() = 'y';
        tools::WritePackage({File("same.bin", same), File("differs.bin", data), File("new.bin", data)}, Pkg());
    }
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    const std::optional<std::int64_t> growth = PeakGrowthKiB([&] { reader.UpdateFromArchiveAsync(Dest()); });
    if (!growth) {
        GTEST_SKIP() << "the peak resident memory can only be reset and read on Linux";
    }
    // The growth is in KiB, so the limit is 32 MiB. The three entries together hold 288 MiB.
    EXPECT_LT(*growth, 32 * 1024) << "entries of " << Size << " bytes must not be held";
    EXPECT_EQ(fs::file_size(Dest() / "new.bin"), Size);
    // This loads the whole file into memory, which is harmless only because the peak has already
    // been taken.
    EXPECT_EQ(ReadBytes(Dest() / "differs.bin").back(), 'y');
    EXPECT_EQ(WriteTimeSeconds(Dest() / "differs.bin"), EntryTime);
}

// Yields its text a few bytes per read; can trigger a stop after a number of reads.
class TextSource final : public io::ByteSource {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    // Returns at most two bytes, fewer if the buffer or the remaining text is shorter, and 0 at
    // the end. Callers therefore have to cope with short reads.
    std::size_t Read(std::span<std::byte> buffer) override {
        // The count goes up before the comparison, so the first read is number 1 and the default
        // of 0 never triggers a stop. The read that requests the stop still delivers its bytes.
        if (++reads_ == stopAfterReads_) {
            stop_.request_stop();
        }
        const std::size_t n = std::min({buffer.size(), text_.size() - position_, std::size_t{2}});
        std::memcpy(buffer.data(), text_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::stop_source stop_;
    // To be set before reading starts. 0 means that no stop is requested.
    int stopAfterReads_ = 0;

private:
    std::string text_;
    std::size_t position_ = 0;
    int reads_ = 0;
};

// BLAKE3("abc")
constexpr io::Blake3Digest Abc = {0x64, 0x37, 0xb3, 0xac, 0x38, 0x46, 0x51, 0x33, 0xff, 0xb6, 0x3b,
                                  0x75, 0x27, 0x3a, 0x8d, 0xb5, 0x48, 0xc5, 0x58, 0x46, 0x5d, 0x79,
                                  0xdb, 0x03, 0xfd, 0x35, 0x9c, 0x6c, 0xd5, 0xbd, 0x9d, 0x85};

TEST_F(UpdateTest, FileDigestIsTheBlake3OfItsBytes) {
    WriteBytes(Root() / "h.bin", "abc");
    EXPECT_EQ(PackageReader::CalcHashAsync(Root() / "h.bin"), Abc);
    EXPECT_THROW(PackageReader::CalcHashAsync(Root() / "missing.bin"), NotFoundError);
}

TEST_F(UpdateTest, StreamDigestCoversFromCurrentPositionToEnd) {
    TextSource stream("xyabc");
    std::array<std::byte, 2> skipped{};
    // Moves the source past "xy" in one read, as the buffer is exactly as large as the most that a
    // read returns.
    ASSERT_EQ(stream.Read(skipped), 2u); // "xy" is behind the current position
    EXPECT_EQ(PackageReader::CalcHashAsync(static_cast<io::ByteSource&>(stream)), Abc);
    EXPECT_EQ(stream.Read(skipped), 0u); // read to its end, not set back
}

TEST_F(UpdateTest, StreamDigestEndsAsCancelledBetweenReads) {
    TextSource stream(std::string(100, 's'));
    // At two bytes per read the 100 bytes need at least 50 reads. The stop comes in the third,
    // after at most 6 bytes, so the digest cannot be finished by then.
    stream.stopAfterReads_ = 3;
    EXPECT_THROW(PackageReader::CalcHashAsync(static_cast<io::ByteSource&>(stream), stream.stop_.get_token()),
                 CancelledError);
}

TEST_F(UpdateTest, CancelledUpdateEndsAsCancelledAndWritesNothing) {
    WriteOld("differs.txt", "old!");
    tools::WritePackage({File("differs.txt", "new!"), File("missing.txt", "m")}, Pkg());
    PackageReader reader;
    reader.ArchivePath = Pkg().string();
    std::stop_source stop;
    // Stopped before the start, so neither the differing file nor the missing one may be touched.
    stop.request_stop();
    EXPECT_THROW(reader.UpdateFromArchiveAsync(Dest(), stop.get_token()), CancelledError);
    EXPECT_EQ(ReadBytes(Dest() / "differs.txt"), "old!");
    EXPECT_FALSE(fs::exists(Dest() / "missing.txt"));
}

TEST_F(UpdateTest, CancellationDuringTheWorkloadStopsBeforeTheNextEntry) {
    // The tar data is read through a source that triggers the stop once the first entry's
    // header and data have been read; only what came before it may be written.
    const std::string tar = tools::TarBytes({File("first.txt", "1"), File("second.txt", "2")});
    auto source = std::make_unique<TextSource>(tar);
    // That is 513 reads of at most two bytes, 1026 bytes at the most. The first entry's header and
    // padded data take 1024, so the stop comes before the second header can be complete.
    source->stopAfterReads_ = 1024 / 2 + 1;
    // The token has to be taken before the source moves into the reader, since the pointer is
    // empty afterwards.
    const std::stop_token token = source->stop_.get_token();
    TarReader reader(std::move(source));
    EXPECT_THROW(PackageReader::UpdateWorkloadAsync(reader, test::PackageTest::Dest(), token), CancelledError);
    // Only the second file is checked. Whether the first was still written depends on when the
    // stop is noticed, and the test leaves that open.
    EXPECT_FALSE(fs::exists(Dest() / "second.txt"));
}

TEST_F(UpdateTest, UpdatesEndingInAnErrorReleaseTheirThreadsEveryTime) {
    // Each update owns a hashing thread and a decoding thread; an update that fails must stop and
    // join both, however far they got. Repeated, so a lost wake-up shows as a hang.
    tools::TarWriter tooLarge(tools::TarFormat::Gnu);
    tooLarge.Add({.Name = "huge.bin", .Data = "tiny", .DeclaredSize = std::uint64_t{64} << 30});
    // Cut at 2500 bytes: 1536 go to the first entry and the second header, which leaves 964 of the
    // 5000 data bytes.
    const std::string truncated = tools::TarBytes({File("a.txt", "a"), File("b.txt", std::string(5000, 'b'))});
    const std::string packages[] = {tools::PackageBytes(tooLarge.End().Bytes(), "", ""),
                                    tools::PackageBytes(truncated.substr(0, 2500), "", "")};
    // Two packages in 200 rounds give 400 failing updates. One fails on its first entry and the
    // other after a complete one, so the threads are stopped at different stages.
    for (int round = 0; round < 200; ++round) {
        for (const std::string& package : packages) {
            tools::WriteFile(Pkg(), package);
            PackageReader reader;
            reader.ArchivePath = Pkg().string();
            EXPECT_THROW(reader.UpdateFromArchiveAsync(Dest()), InvalidDataError);
        }
    }
}

TEST_F(UpdateTest, SameReaderServesConcurrentUpdates) {
    tools::WritePackage({File("a.txt", "a"), File("b/c.txt", "c")}, Pkg(), "pw", "");
    PackageReader reader;
    // The settings are complete before the second thread starts and do not change while both
    // updates read them.
    reader.ArchivePassword = "pw";
    reader.ArchivePath = Pkg().string();
    // Both updates read the same package file but write to separate folders, so the reader object
    // is all they share within the test.
    std::thread other([&] { reader.UpdateFromArchiveAsync(Root() / "second"); });
    reader.UpdateFromArchiveAsync(Dest());
    // The second folder is complete only once this thread has ended, so the join has to come
    // before the checks.
    other.join();
    EXPECT_EQ(ReadBytes(Dest() / "b/c.txt"), "c");
    EXPECT_EQ(ReadBytes(Root() / "second/b/c.txt"), "c");
}

} // namespace
} // namespace bs::package
