/*
 * Tests reading encrypted manifests and catalogs, from key derivation through decryption and
 * Brotli to JSON, and deriving a manifest key ahead of the read. Files are written to a scratch
 * folder, from a known vector or with the writer tools, then cut, damaged or swapped where a case
 * needs it, and the exception the reader throws is checked. Cases that call ReadEncryptedDocument
 * directly pass in their own key material, so they can check that salt, IV and key are zero after
 * success, failure or cancellation. Stored vectors and OpenSSL are the outside references for the
 * derivation.
 */
#include "data/encrypted_metadata.hpp"
#include "data/pellmoor_utilities.hpp"
#include "data/serializers.hpp"
#include "metadata_passwords.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/metadata_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace bs::data {
namespace {

using bs::test::ReadBytes;
using bs::test::WriteBytes;
using test::FromHex;
using ::testing::ThrowsMessage;

class EncryptedMetadata : public bs::test::ScratchTest {};
class ManifestKeyPrefetch : public bs::test::ScratchTest {};

// Reads until the source returns 0 bytes. The buffer holds 100 bytes, so a longer document takes
// several reads and the joins between pieces are tested too.
std::string ReadAll(io::ByteSource& source) {
    std::string text;
    std::byte buffer[100];
    while (const std::size_t n = source.Read(buffer)) text.append(reinterpret_cast<const char*>(buffer), n);
    return text;
}

bool AllZero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// The caller owns the material, so it can still be inspected after the read has returned or
// thrown.
void ExpectWiped(const MetadataKeyMaterial& m) {
    EXPECT_TRUE(AllZero(m.Salt));
    EXPECT_TRUE(AllZero(m.Iv));
    EXPECT_TRUE(AllZero(m.Key));
}

TEST(MetadataKdf, MatchesKnownAnswers) {
    // Two of the vectors: the non-ASCII password and the catalog-like one (full derivations are slow).
    for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
        const auto& v = test::Vectors()["metaKdf"]["vectors"][i];
        const std::string salt = FromHex(v["salt"]);
        // Checks first that the vector's text and its UTF-8 bytes agree, so a wrong key below
        // points to the derivation and not to the password's encoding.
        ASSERT_EQ(FromHex(v["passwordUtf8"]), v["password"].get<std::string>());
        std::array<std::byte, 32> key{};
        DeriveKey(v["password"].get<std::string>(), std::as_bytes(std::span(salt)), kMetadataKdfIterations, key);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.data()), 32), FromHex(v["key"])) << i;
    }
}

TEST(MetadataKdf, BothPathsEqualOpenSsl) {
    // Five characters in eight UTF-8 bytes, with one two-byte and one three-byte character, so a
    // length counted in characters would give a different key.
    const std::string password = "p\xC3\xA4ss\xE2\x82\xAC";
    const std::string salt = "0123456789abcdef";
    const auto saltBytes = std::as_bytes(std::span(salt));
    // One iteration has no chaining, two has the first chained round, and 1000 is a longer run.
    for (int iterations : {1, 2, 1000}) {
        // 64 bytes is one full SHA3-512 output, so the reference needs a single PBKDF2 block.
        unsigned char expected[64];
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                    reinterpret_cast<const unsigned char*>(salt.data()), 16, iterations, EVP_sha3_512(),
                                    64, expected),
                  1);
        std::array<std::byte, 32> key{};
        DeriveKey(password, saltBytes, iterations, key);
        // A shorter PBKDF2 key is the start of a longer one, so the 32-byte key must equal the
        // first half of the 64-byte reference.
        EXPECT_EQ(std::memcmp(key.data(), expected, 32), 0) << iterations;
        std::array<std::byte, 64> portable{};
        DeriveKeyPortable(password, saltBytes, iterations, portable);
        EXPECT_EQ(std::memcmp(portable.data(), expected, 64), 0) << iterations;
    }
}

// Reads a container whose bytes were not made by the writer tools, so a mistake shared by writer
// and reader cannot hide. The decoded text is compared before it is parsed, which separates a
// decryption fault from a JSON fault.
TEST_F(EncryptedMetadata, ReadsKnownContainer) {
    const auto& v = test::Vectors()["metaContainer"];
    WriteBytes(Root() / "GameConfig.pmcf", FromHex(v["fileHex"]));
    MetadataKeyMaterial material;
    std::string plaintext;
    ReadEncryptedDocument(Root() / "GameConfig.pmcf", v["password"].get<std::string>(), "Manifest file not found",
                          [&](io::ByteSource& s) { plaintext = ReadAll(s); }, {}, material);
    EXPECT_EQ(plaintext, v["json"].get<std::string>());
    ExpectWiped(material);
    auto manifest = ManifestSerializer::Default().Read(plaintext);
    EXPECT_EQ(manifest->ManifestVersion, 8);
    EXPECT_EQ(manifest->BootInfo->GameName, "Vector");
}

TEST_F(EncryptedMetadata, ManifestAndCatalogRoundTrip) {
    tools::WriteEncryptedManifest(Root() / "GameConfig.pmcf",
                                  R"({"manifestVersion":8,"bootInfo":{"gameName":"Kwd\u00e9"},"binFileList":[{"fileName":"a"}]})");
    auto m = PellmoorUtilities::ReadEncryptedManifest(Root() / "GameConfig.pmcf");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ManifestVersion, 8);
    EXPECT_EQ(m->BootInfo->GameName, "Kwd\xC3\xA9");
    EXPECT_EQ(m->BinFileList->at(0)->FileName, "a");

    tools::WriteEncryptedCatalog(Root() / "FileCatalog.pmfc2", R"({"catalog":[{"fileName":"x","fileHash":"y"}]})");
    auto c = PellmoorUtilities::ReadEncryptedFileCatalog(Root() / "FileCatalog.pmfc2");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c->Catalog->at(0), FileEntry("x", "y"));

    // Swapped files fail like a wrong password: the cipher, Brotli or JSON stage refuses them.
    auto failsAsForeign = [](auto&& call) {
        try {
            call();
            // No exception means the foreign file was accepted, which fails the expectation.
            // Exception types not caught here escape and fail the test as well.
            return false;
        } catch (const AccessDeniedError& e) {
            // This type counts only with its exact message, while the two below are accepted by
            // type alone.
            return std::string(e.what()) == "Invalid password or corrupted file.";
        } catch (const InvalidDataError&) {
            return true;
        } catch (const JsonError&) {
            return true;
        }
    };
    EXPECT_TRUE(failsAsForeign([&] { PellmoorUtilities::ReadEncryptedFileCatalog(Root() / "GameConfig.pmcf"); }));
    EXPECT_TRUE(failsAsForeign([&] { PellmoorUtilities::ReadEncryptedManifest(Root() / "FileCatalog.pmfc2"); }));
}

// A JSON null is a valid document, so the read returns a null pointer and does not throw. Callers
// have to test the result before using it.
TEST_F(EncryptedMetadata, NullDocumentGivesNoRecord) {
    tools::WriteEncryptedManifest(Root() / "m", "null");
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(Root() / "m"), nullptr);
}

TEST_F(EncryptedMetadata, MissingFiles) {
    std::filesystem::create_directory(Root() / "folder");
    // This file exists, so the path "file/" in the list fails only because of its trailing slash.
    WriteBytes(Root() / "file", "x");
    // An absent file, a folder, an empty path and a file name with a trailing slash give the same
    // error; only the text differs between the manifest and the catalog.
    for (const std::filesystem::path& p : {Root() / "absent", Root() / "folder", std::filesystem::path(), Root() / "file/"}) {
        EXPECT_THAT([&] { PellmoorUtilities::ReadEncryptedManifest(p); },
                    ThrowsMessage<NotFoundError>("Manifest file not found"))
            << p;
        EXPECT_THAT([&] { PellmoorUtilities::ReadEncryptedFileCatalog(p); },
                    ThrowsMessage<NotFoundError>("File catalog not found"))
            << p;
    }
}

TEST_F(EncryptedMetadata, ShortHeaders) {
    // The header is 32 bytes, a 16-byte salt and then a 16-byte IV. The sizes go around the end of
    // the salt (15, 16, 17) and stop one byte short of a full header.
    for (std::size_t size : {0, 1, 15, 16, 17, 31}) {
        WriteBytes(Root() / "m", std::string(size, '\x5a'));
        EXPECT_THAT([&] { PellmoorUtilities::ReadEncryptedManifest(Root() / "m"); },
                    ThrowsMessage<InvalidDataError>("File is too short to contain a valid salt/IV header."))
            << size;
    }
}

// Expects the read to fail with the password error and to leave the key material wiped. The
// callback parses the plaintext as a real read does, so an error raised by the parser in place of
// the cipher's would be noticed.
void ExpectCipherError(const std::filesystem::path& path) {
    MetadataKeyMaterial material;
    EXPECT_THAT(
        [&] {
            ReadEncryptedDocument(path, settings::kManifestPassword, "Manifest file not found",
                                  [](io::ByteSource& s) { ManifestSerializer::Default().Read(s); }, {}, material);
        },
        ThrowsMessage<AccessDeniedError>("Invalid password or corrupted file."));
    ExpectWiped(material);
}

TEST_F(EncryptedMetadata, DamagedCiphertext) {
    tools::WriteEncryptedManifest(Root() / "good", R"({"manifestVersion":8})");
    const std::string good = ReadBytes(Root() / "good");
    // 48 bytes is the 32-byte header and one 16-byte cipher block, so both cuts below remove
    // ciphertext and leave the header whole.
    ASSERT_GE(good.size(), 48u);
    WriteBytes(Root() / "cut", good.substr(0, good.size() - 1));  // not a whole number of blocks
    ExpectCipherError(Root() / "cut");
    WriteBytes(Root() / "header-only", good.substr(0, 32));  // passes the header, no ciphertext
    ExpectCipherError(Root() / "header-only");
}

// The files here are encrypted correctly, so the cipher has nothing to refuse and the fault has to
// be found by a later stage: Brotli for the first two, JSON for the third.
TEST_F(EncryptedMetadata, BadPlaintextStages) {
    const auto salt = tools::RandomBlock();
    const auto iv = tools::RandomBlock();
    const std::string pw = settings::kManifestPassword;
    const std::string brotli = tools::BrotliCompress(R"({"manifestVersion":8,"gameVersion":"0123456789"})");
    // EncryptMetadata encrypts the given bytes as they are, which lets a case supply a broken
    // Brotli stream. WriteEncryptedMetadata below takes the JSON text instead.
    WriteBytes(Root() / "not-brotli", tools::EncryptMetadata(pw, salt, iv, std::string(40, '\xff')));
    WriteBytes(Root() / "cut-brotli", tools::EncryptMetadata(pw, salt, iv, brotli.substr(0, brotli.size() / 2)));
    tools::WriteEncryptedMetadata(Root() / "bad-json", pw, salt, iv, R"({"manifestVersion":"8"})");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "not-brotli"), InvalidDataError);
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "cut-brotli"), InvalidDataError);
    // The version is a string where a number is required, so decryption and decompression succeed
    // and the JSON reader throws.
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "bad-json"), JsonReadError);
}

TEST_F(EncryptedMetadata, PaddingIsCheckedAfterACompleteBrotliStream) {
    // The Brotli stream ends two blocks before the cipher's last block, so reading the document
    // never needs that block: only the reader's check of the final padding can notice the damage.
    tools::Block16 salt{}, iv{};
    // Salt and IV are fixed so that the damaged block decrypts to the same bytes in every run.
    // With random ones it could now and then end in valid padding by chance.
    salt.fill(std::byte{0x5a});
    iv.fill(std::byte{0xa5});
    // The 32 zero bytes are two whole cipher blocks that follow the end of the Brotli stream.
    const std::string plaintext = tools::BrotliCompress(R"({"manifestVersion":8})") + std::string(32, '\0');
    const std::string intact = tools::EncryptMetadata(settings::kManifestPassword, salt, iv, plaintext);
    WriteBytes(Root() / "intact", intact);
    // Shows that the extra zeros alone do no harm, so the failure below comes from the changed
    // byte.
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(Root() / "intact")->ManifestVersion, 8);

    std::string damaged = intact;
    damaged[damaged.size() - 1] ^= 0x01;  // garbles the last plaintext block, padding included
    WriteBytes(Root() / "damaged", damaged);
    ExpectCipherError(Root() / "damaged");
}

TEST_F(EncryptedMetadata, CancelledInTheMiddleOfTheStream) {
    // A document large enough that the file is read in many pieces, so a stop requested after the
    // first bytes is seen by a later read.
    std::string json = R"({"manifestVersion":8,"gameVersion":")";
    std::mt19937 noise(7);  // digits that do not compress away
    // A random hex digit carries four bits, so 20000 of them cannot shrink much below 10000 bytes.
    // The fixed seed gives the same document in every run.
    for (int i = 0; i < 20000; ++i) json += "0123456789abcdef"[noise() % 16];
    json += "\"}";
    tools::WriteEncryptedManifest(Root() / "m", json);
    std::stop_source stop;
    MetadataKeyMaterial material;
    std::size_t readBeforeStop = 0;
    EXPECT_THROW(ReadEncryptedDocument(Root() / "m", settings::kManifestPassword, "Manifest file not found",
                                       [&](io::ByteSource& s) {
                                           std::byte buffer[64];
                                           // The first read has to deliver bytes before the stop
                                           // is requested; otherwise this would only repeat the
                                           // case of a stop set before reading.
                                           readBeforeStop = s.Read(buffer);
                                           stop.request_stop();
                                           // Goes on reading until a later read sees the stop and
                                           // throws, so the callback is left by the exception.
                                           ReadAll(s);
                                       },
                                       stop.get_token(), material),
                 CancelledError);
    EXPECT_GT(readBeforeStop, 0u);
    // The material must be wiped when the exception comes through the callback too.
    ExpectWiped(material);
}

// Each case derives at most two full keys; the derivation is slow.
TEST_F(ManifestKeyPrefetch, KeyIsTakenOnceAndOnlyForItsPasswordAndSalt) {
    const auto path = Root() / "GameConfig.pmcf";
    const std::string password = settings::kManifestPassword;
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"first"})");

    // Read with the key derived ahead: the key is used up by that read.
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(path, {}, prefetch.get())->GameVersion, "first");
    // The file starts with its salt, so these 16 bytes and the password are what the prefetched
    // key belongs to.
    const std::string header = ReadBytes(path).substr(0, 16);
    // The span points into header, which must outlive each use of salt.
    const auto salt = std::as_bytes(std::span<const char, 16>(header.data(), 16));
    std::array<std::byte, 32> key{};
    // Password and salt are right, but the read above has already used the key. A refused Take
    // leaves the output as it was, here zero.
    EXPECT_FALSE(prefetch->Take(password, salt, key));
    EXPECT_TRUE(AllZero(key));

    // Another password gets nothing, and the key is gone afterwards.
    prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    EXPECT_FALSE(prefetch->Take("another password", salt, key));
    EXPECT_TRUE(AllZero(key));
    // The failed attempt used the key up, so even the right password now gets nothing.
    EXPECT_FALSE(prefetch->Take(password, salt, key));
}

TEST_F(ManifestKeyPrefetch, FileRewrittenMeanwhileIsReadWithItsOwnKey) {
    const auto path = Root() / "GameConfig.pmcf";
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"old"})");
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"new"})");  // a new salt
    // The key derived ahead belongs to the old salt. The read has to notice this and derive a key
    // from the new one, or the file could not be decrypted.
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(path, {}, prefetch.get())->GameVersion, "new");
}

// Prefetching throws nothing for a file it cannot use; it gives an object whose Take returns
// false. The later read then reports the same error type as it would without a prefetch.
TEST_F(ManifestKeyPrefetch, MissingOrShortFileLeavesTheErrorsToTheRead) {
    // Ten bytes do not even hold the 16-byte salt.
    WriteBytes(Root() / "short", std::string(10, 'x'));
    for (const char* name : {"missing", "short"}) {
        auto prefetch = PellmoorUtilities::PrefetchManifestKey(Root() / name);
        std::array<std::byte, 16> salt{};
        std::array<std::byte, 32> key{};
        EXPECT_FALSE(prefetch->Take(settings::kManifestPassword, salt, key)) << name;
    }
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(Root() / "missing");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "missing", {}, prefetch.get()), NotFoundError);
    prefetch = PellmoorUtilities::PrefetchManifestKey(Root() / "short");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "short", {}, prefetch.get()), InvalidDataError);
}

TEST_F(EncryptedMetadata, CancelledBeforeReading) {
    // 64 bytes is more than the 32-byte header, so the file is neither missing nor too short and
    // the stop is what ends the read.
    WriteBytes(Root() / "m", std::string(64, 'x'));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(Root() / "m", stop.get_token()), CancelledError);
}

} // namespace
} // namespace bs::data
