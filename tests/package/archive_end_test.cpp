// Where the archive ends: at its first zero block. Nothing after it (more tar data, a damaged or
// unfinished Brotli stream, damaged or cut cipher padding) fails a package, wherever it lies;
// tar data that stops before that block is an end-of-stream error, whatever it stopped after.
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
using tools::TarFormat;

constexpr const char* EndOfStream = "Unable to read beyond the end of the stream.";

// Bytes that Brotli cannot shrink, so the compressed stream's tail encodes the tail of the data.
std::string Noise(std::size_t size) {
    std::string text(size, '\0');
    std::uint32_t state = 2463534242u;
    for (char& c : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    return text;
}

std::string Flipped(std::string bytes, std::size_t fromEnd, std::size_t count = 1) {
    for (std::size_t i = bytes.size() - fromEnd; count-- > 0; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    }
    return bytes;
}

// Compressible text, so damage inside its Brotli form is seen by the decoder.
std::string Lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "line " + std::to_string(i * 7919 % 100003) + " of the late entry\n";
    }
    return text;
}

class ArchiveEndTest : public test::PackageTest {
protected:
    // Unpacks and then updates a fresh folder from `package`; the text of the first error, or "".
    std::string ErrorOf(const std::string& package, const std::string& password, bool update) {
        tools::WriteFile(Pkg(), package);
        fs::remove_all(Dest());
        try {
            if (update) {
                PackageReader reader;
                reader.ArchivePassword = password;
                reader.ArchivePath = Pkg().string();
                reader.UpdateFromArchiveAsync(Dest());
            } else {
                PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), password, "");
            }
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ArchiveEndTest, NothingAfterTheEndBlockFailsThePackageAtAnyDistance) {
    const std::string head = tools::TarWriter(TarFormat::Pax)
                                 .Add(tools::FileEntry("a.txt", "a"))
                                 .Add(tools::FileEntry("b.bin", Noise(3000)))
                                 .Bytes();
    for (const int zeroBlocks : {1, 2}) {
        for (const std::size_t distance : {std::size_t{0}, std::size_t{4096}, std::size_t{150000}, std::size_t{600000}}) {
            std::string tar = head + std::string(512 * static_cast<std::size_t>(zeroBlocks), '\0') + Noise(distance);
            const std::string compressed = tools::BrotliCompress(tar, 1);
            const std::string encrypted = zeroBlocks == 1 ? tools::Encrypt(compressed, "pw", "") : std::string(32, 'x');
            // Damage that reaches back into the last bytes needs some distance to stay after the end.
            const struct {
                const char* what;
                std::string package;
                const char* password;
                bool rightAfterTheEnd;
            } cases[] = {
                {"more tar data", tools::BrotliCompress(head + std::string(1024, '\0') + tools::TarBytes({tools::FileEntry("c", "c")}) +
                                      Noise(distance), 1), "", true},
                {"unfinished brotli", tools::BrotliCompressUnfinished(tar), "", true},
                {"cut brotli", compressed.substr(0, compressed.size() - 3), "", false},
                {"damaged brotli", Flipped(compressed, 3), "", false},
                {"damaged padding", Flipped(encrypted, 1), "pw", false},
                {"cut cipher text", encrypted.substr(0, encrypted.size() - 5), "pw", false},
                {"cut at a block", encrypted.substr(0, encrypted.size() - 16), "pw", false},
            };
            for (const auto& c : cases) {
                for (const bool update : {false, true}) {
                    // The cipher does not care how the archive ended: one end form is enough there.
                    if ((distance == 0 && !c.rightAfterTheEnd) || (*c.password != '\0' && zeroBlocks == 2)) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(c.what) + ", zero blocks " + std::to_string(zeroBlocks) + ", distance " +
                                 std::to_string(distance) + (update ? ", update" : ", unpack"));
                    EXPECT_EQ(ErrorOf(c.package, c.password, update), "");
                    EXPECT_EQ(ReadBytes(Dest() / "a.txt"), "a");
                    EXPECT_TRUE(ReadBytes(Dest() / "b.bin") == Noise(3000));
                    EXPECT_FALSE(fs::exists(Dest() / "c"));
                }
            }
        }
    }
}

TEST_F(ArchiveEndTest, EntriesBeforeALowerLayerErrorAreWrittenBeforeItIsReported) {
    // The damage lies inside the tar data, after two whole entries: both are written first.
    const std::string tar = tools::TarWriter(TarFormat::Pax)
                                .Add(tools::FileEntry("a.txt", "a"))
                                .Add(tools::FileEntry("b.bin", Noise(3000)))
                                .Add(tools::FileEntry("late.txt", Lines(20000)))
                                .End()
                                .Bytes();
    const std::string compressed = tools::BrotliCompress(tar, 1);
    const std::string encrypted = tools::Encrypt(compressed, "pw", "");
    const struct {
        const char* what;
        std::string package;
        const char* password;
        const char* error;
    } cases[] = {
        {"unfinished brotli", compressed.substr(0, compressed.size() / 2), "", EndOfStream},
        {"damaged brotli", Flipped(compressed, compressed.size() / 2, 16), "", "Decoder ran into invalid data."},
        {"cut cipher text", encrypted.substr(0, encrypted.size() / 2 + 3), "pw", "Padding is invalid and cannot be removed."},
    };
    for (const auto& c : cases) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (update ? ", update" : ", unpack"));
            EXPECT_EQ(ErrorOf(c.package, c.password, update), c.error);
            EXPECT_EQ(ReadBytes(Dest() / "a.txt"), "a");
            EXPECT_TRUE(ReadBytes(Dest() / "b.bin") == Noise(3000));
        }
    }
}

TEST_F(ArchiveEndTest, TarDataStoppingAfterAnAttributeHeaderIsAnEndOfStream) {
    const std::string longName = std::string(150, 'n') + ".txt";
    const struct {
        const char* what;
        std::string tar;
    } cases[] = {
        {"pax global header", tools::TarWriter(TarFormat::Pax).Add(tools::FileEntry("a.txt", "a")).AddPaxGlobal({{"comment", "c"}}).Bytes()},
        {"pax extended header", tools::TarWriter(TarFormat::Pax).Add(tools::FileEntry("a.txt", "a")).AddRawPaxHeader("13 path=abcd\n").Bytes()},
        {"gnu long name", [&] {
             const std::string whole = tools::TarWriter(TarFormat::Gnu).Add(tools::FileEntry("a.txt", "a")).Add(tools::FileEntry(longName, "")).Bytes();
             return whole.substr(0, whole.size() - 512); // the entry the long name belongs to is missing
         }()},
    };
    for (const auto& c : cases) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (update ? ", update" : ", unpack"));
            EXPECT_EQ(ErrorOf(tools::PackageBytes(c.tar, "", ""), "", update), EndOfStream);
            EXPECT_EQ(ReadBytes(Dest() / "a.txt"), "a");
        }
    }
}

} // namespace
} // namespace bs::package
