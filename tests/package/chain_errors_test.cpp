// Failures of the layers below the tar reader: Brotli, the cipher, the password.
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// Each test builds a package in memory, damages it or supplies the wrong password or IV, and has
// it written to disk and unpacked. The outcome comes back as text, either the error's message or
// "no error", and the destination folder shows how far the unpacking got.
class ChainErrorsTest : public test::PackageTest {
protected:
    std::string Tar() const {
        std::string data(200000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>((i * 7919u) >> 5);
        }
        // The small entry follows 200000 bytes of the first, so finding two.txt means nearly the
        // whole archive was read.
        return tools::TarBytes({{.Name = "one.bin", .Data = data}, {.Name = "two.txt", .Data = "2"}});
    }
    std::string ErrorOf(const std::string& package, const std::string& password, const std::string& iv) {
        tools::WriteFile(Pkg(), package);
        try {
            PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), password, iv);
        } catch (const InvalidDataError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(ChainErrorsTest, CorruptBrotliIsTheDecoderError) {
    std::string package = tools::BrotliCompress(Tar());
    // The first ten bytes stay intact, and XOR with a non-zero value changes each of the next
    // thirty.
    for (std::size_t i = 10; i < 40; ++i) {
        package[i] = static_cast<char>(package[i] ^ 0x5a);
    }
    EXPECT_EQ(ErrorOf(package, "", ""), "Decoder ran into invalid data.");
}

TEST_F(ChainErrorsTest, TruncatedBrotliIsAnEndOfStream) {
    const std::string package = tools::BrotliCompress(Tar());
    EXPECT_EQ(ErrorOf(package.substr(0, package.size() / 2), "", ""), "Unable to read beyond the end of the stream.");
}

TEST_F(ChainErrorsTest, WrongPasswordOrIvFailsWithoutWritingGarbage) {
    const std::string package = tools::PackageBytes(Tar(), "right", "iv");
    for (const auto& [pw, iv] : {std::pair{"wrong", "iv"}, {"right", "other"}, {"right", ""}}) {
        SCOPED_TRACE(std::string(pw) + "/" + iv);
        // Clears the previous round's output, so a file found below can only come from this one.
        fs::remove_all(Dest());
        EXPECT_NE(ErrorOf(package, pw, iv), "no error");
        EXPECT_FALSE(fs::exists(Dest() / "two.txt"));
    }
}

TEST_F(ChainErrorsTest, EncryptedPackageReadAsPlainFails) {
    // Without a password the cipher text goes straight to the Brotli decoder, which is why the
    // error is the decoder's.
    EXPECT_EQ(ErrorOf(tools::PackageBytes(Tar(), "pw", ""), "", ""), "Decoder ran into invalid data.");
}

TEST_F(ChainErrorsTest, TruncatedCiphertextIsReportedNotSwallowed) {
    const std::string package = tools::PackageBytes(Tar(), "pw", "iv");
    // Dropping 5 bytes breaks the last 16-byte cipher block, half loses much of the data, and 7
    // bytes are less than one block.
    for (const std::size_t keep : {package.size() - 5, package.size() / 2, std::size_t{7}}) {
        SCOPED_TRACE(keep);
        fs::remove_all(Dest());
        EXPECT_NE(ErrorOf(package.substr(0, keep), "pw", "iv"), "no error");
        EXPECT_FALSE(fs::exists(Dest() / "two.txt"));
    }
}

TEST_F(ChainErrorsTest, BadPaddingIsCheckedOnlyWhenTheReadingReachesIt) {
    // A tar whose end block is the last thing in the Brotli stream: the reader stops there, so
    // a damaged last cipher block is never read.
    const std::string compressed = tools::BrotliCompress(tools::TarBytes({{.Name = "x", .Data = "1"}}));
    // The filler is encrypted behind the Brotli stream, so the byte flipped below lies thousands
    // of bytes past what the decoder needs.
    std::string package = tools::Encrypt(compressed + std::string(4096, 'J'), "pw", "");
    package.back() = static_cast<char>(package.back() ^ 1);
    EXPECT_EQ(ErrorOf(package, "pw", ""), "no error");
    EXPECT_EQ(bs::test::ReadBytes(Dest() / "x"), "1");
}

} // namespace
} // namespace bs::package
