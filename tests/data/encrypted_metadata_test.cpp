#include "data/encrypted_metadata.hpp"
#include "data/pellmoor_utilities.hpp"
#include "data/serializers.hpp"
#include "metadata_passwords.hpp"
#include "test_support.hpp"
#include "tools/metadata_writer.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace bs::data {
namespace {

using test::FromHex;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string ReadAll(io::ByteSource& source) {
    std::string text;
    std::byte buffer[100];
    while (const std::size_t n = source.Read(buffer)) text.append(reinterpret_cast<const char*>(buffer), n);
    return text;
}

bool AllZero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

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
        ASSERT_EQ(FromHex(v["passwordUtf8"]), v["password"].get<std::string>());
        std::array<std::byte, 32> key{};
        DeriveKey(v["password"].get<std::string>(), std::as_bytes(std::span(salt)), kMetadataKdfIterations, key);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.data()), 32), FromHex(v["key"])) << i;
    }
}

TEST(MetadataKdf, BothPathsEqualOpenSsl) {
    const std::string password = "p\xC3\xA4ss\xE2\x82\xAC";
    const std::string salt = "0123456789abcdef";
    const auto saltBytes = std::as_bytes(std::span(salt));
    for (int iterations : {1, 2, 1000}) {
        unsigned char expected[64];
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                    reinterpret_cast<const unsigned char*>(salt.data()), 16, iterations, EVP_sha3_512(),
                                    64, expected),
                  1);
        std::array<std::byte, 32> key{};
        DeriveKey(password, saltBytes, iterations, key);
        EXPECT_EQ(std::memcmp(key.data(), expected, 32), 0) << iterations;
        std::array<std::byte, 64> portable{};
        DeriveKeyPortable(password, saltBytes, iterations, portable);
        EXPECT_EQ(std::memcmp(portable.data(), expected, 64), 0) << iterations;
    }
}

TEST(EncryptedMetadata, ReadsKnownContainer) {
    TempDir dir;
    const auto& v = test::Vectors()["metaContainer"];
    WriteFile(dir / "GameConfig.pmcf", FromHex(v["fileHex"]));
    MetadataKeyMaterial material;
    std::string plaintext;
    ReadEncryptedDocument(dir / "GameConfig.pmcf", v["password"].get<std::string>(), "Manifest file not found",
                          [&](io::ByteSource& s) { plaintext = ReadAll(s); }, {}, material);
    EXPECT_EQ(plaintext, v["json"].get<std::string>());
    ExpectWiped(material);
    auto manifest = ManifestSerializer::Default().Read(plaintext);
    EXPECT_EQ(manifest->ManifestVersion, 8);
    EXPECT_EQ(manifest->BootInfo->GameName, "Vector");
}

TEST(EncryptedMetadata, ManifestAndCatalogRoundTrip) {
    TempDir dir;
    tools::WriteEncryptedManifest(dir / "GameConfig.pmcf",
                                  R"({"manifestVersion":8,"bootInfo":{"gameName":"Kwd\u00e9"},"binFileList":[{"fileName":"a"}]})");
    auto m = PellmoorUtilities::ReadEncryptedManifest(dir / "GameConfig.pmcf");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ManifestVersion, 8);
    EXPECT_EQ(m->BootInfo->GameName, "Kwd\xC3\xA9");
    EXPECT_EQ(m->BinFileList->at(0)->FileName, "a");

    tools::WriteEncryptedCatalog(dir / "FileCatalog.pmfc2", R"({"catalog":[{"fileName":"x","fileHash":"y"}]})");
    auto c = PellmoorUtilities::ReadEncryptedFileCatalog(dir / "FileCatalog.pmfc2");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c->Catalog->at(0), FileEntry("x", "y"));

    // Swapped files fail like a wrong password: the cipher, Brotli or JSON stage refuses them.
    auto failsAsForeign = [](auto&& call) {
        try {
            call();
            return false;
        } catch (const AccessDeniedError& e) {
            return std::string(e.what()) == "Invalid password or corrupted file.";
        } catch (const InvalidDataError&) {
            return true;
        } catch (const JsonError&) {
            return true;
        }
    };
    EXPECT_TRUE(failsAsForeign([&] { PellmoorUtilities::ReadEncryptedFileCatalog(dir / "GameConfig.pmcf"); }));
    EXPECT_TRUE(failsAsForeign([&] { PellmoorUtilities::ReadEncryptedManifest(dir / "FileCatalog.pmfc2"); }));
}

TEST(EncryptedMetadata, NullDocumentGivesNoRecord) {
    TempDir dir;
    tools::WriteEncryptedManifest(dir / "m", "null");
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(dir / "m"), nullptr);
}

TEST(EncryptedMetadata, MissingFiles) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFile(dir / "file", "x");
    for (const std::filesystem::path& p : {dir / "absent", dir / "folder", std::filesystem::path(), dir / "file/"}) {
        try {
            PellmoorUtilities::ReadEncryptedManifest(p);
            ADD_FAILURE() << p;
        } catch (const NotFoundError& e) {
            EXPECT_STREQ(e.what(), "Manifest file not found");
        }
        try {
            PellmoorUtilities::ReadEncryptedFileCatalog(p);
            ADD_FAILURE() << p;
        } catch (const NotFoundError& e) {
            EXPECT_STREQ(e.what(), "File catalog not found");
        }
    }
}

TEST(EncryptedMetadata, ShortHeaders) {
    TempDir dir;
    for (std::size_t size : {0, 1, 15, 16, 17, 31}) {
        WriteFile(dir / "m", std::string(size, '\x5a'));
        try {
            PellmoorUtilities::ReadEncryptedManifest(dir / "m");
            ADD_FAILURE() << size;
        } catch (const InvalidDataError& e) {
            EXPECT_STREQ(e.what(), "File is too short to contain a valid salt/IV header.") << size;
        }
    }
}

void ExpectCipherError(const std::filesystem::path& path) {
    MetadataKeyMaterial material;
    try {
        ReadEncryptedDocument(path, settings::kManifestPassword, "Manifest file not found",
                              [](io::ByteSource& s) { ManifestSerializer::Default().Read(s); }, {}, material);
        ADD_FAILURE() << "no error";
    } catch (const AccessDeniedError& e) {
        EXPECT_STREQ(e.what(), "Invalid password or corrupted file.");
    }
    ExpectWiped(material);
}

TEST(EncryptedMetadata, DamagedCiphertext) {
    TempDir dir;
    tools::WriteEncryptedManifest(dir / "good", R"({"manifestVersion":8})");
    const std::string good = ReadFile(dir / "good");
    ASSERT_GE(good.size(), 48u);
    WriteFile(dir / "cut", good.substr(0, good.size() - 1));  // not a whole number of blocks
    ExpectCipherError(dir / "cut");
    WriteFile(dir / "header-only", good.substr(0, 32));  // passes the header, no ciphertext
    ExpectCipherError(dir / "header-only");
}

TEST(EncryptedMetadata, BadPlaintextStages) {
    TempDir dir;
    const auto salt = tools::RandomBlock();
    const auto iv = tools::RandomBlock();
    const std::string pw = settings::kManifestPassword;
    const std::string brotli = tools::BrotliCompress(R"({"manifestVersion":8,"gameVersion":"0123456789"})");
    WriteFile(dir / "not-brotli", tools::EncryptMetadata(pw, salt, iv, std::string(40, '\xff')));
    WriteFile(dir / "cut-brotli", tools::EncryptMetadata(pw, salt, iv, brotli.substr(0, brotli.size() / 2)));
    tools::WriteEncryptedMetadata(dir / "bad-json", pw, salt, iv, R"({"manifestVersion":"8"})");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "not-brotli"), InvalidDataError);
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "cut-brotli"), InvalidDataError);
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "bad-json"), JsonReadError);
}

TEST(EncryptedMetadata, PaddingIsCheckedAfterACompleteBrotliStream) {
    // The Brotli stream ends two blocks before the cipher's last block, so reading the document
    // never needs that block: only the reader's check of the final padding can notice the damage.
    TempDir dir;
    tools::Block16 salt{}, iv{};
    salt.fill(std::byte{0x5a});
    iv.fill(std::byte{0xa5});
    const std::string plaintext = tools::BrotliCompress(R"({"manifestVersion":8})") + std::string(32, '\0');
    const std::string intact = tools::EncryptMetadata(settings::kManifestPassword, salt, iv, plaintext);
    WriteFile(dir / "intact", intact);
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(dir / "intact")->ManifestVersion, 8);

    std::string damaged = intact;
    damaged[damaged.size() - 1] ^= 0x01;  // garbles the last plaintext block, padding included
    WriteFile(dir / "damaged", damaged);
    ExpectCipherError(dir / "damaged");
}

TEST(EncryptedMetadata, CancelledInTheMiddleOfTheStream) {
    // A document large enough that the file is read in many pieces, so a stop requested after the
    // first bytes is seen by a later read.
    TempDir dir;
    std::string json = R"({"manifestVersion":8,"gameVersion":")";
    std::mt19937 noise(7);  // digits that do not compress away
    for (int i = 0; i < 20000; ++i) json += "0123456789abcdef"[noise() % 16];
    json += "\"}";
    tools::WriteEncryptedManifest(dir / "m", json);
    std::stop_source stop;
    MetadataKeyMaterial material;
    std::size_t readBeforeStop = 0;
    EXPECT_THROW(ReadEncryptedDocument(dir / "m", settings::kManifestPassword, "Manifest file not found",
                                       [&](io::ByteSource& s) {
                                           std::byte buffer[64];
                                           readBeforeStop = s.Read(buffer);
                                           stop.request_stop();
                                           ReadAll(s);
                                       },
                                       stop.get_token(), material),
                 CancelledError);
    EXPECT_GT(readBeforeStop, 0u);
    ExpectWiped(material);
}

// Each case derives at most two full keys; the derivation is slow.
TEST(ManifestKeyPrefetch, KeyIsTakenOnceAndOnlyForItsPasswordAndSalt) {
    TempDir dir;
    const auto path = dir / "GameConfig.pmcf";
    const std::string password = settings::kManifestPassword;
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"first"})");

    // Read with the key derived ahead: the key is used up by that read.
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(path, {}, prefetch.get())->GameVersion, "first");
    const std::string header = ReadFile(path).substr(0, 16);
    const auto salt = std::as_bytes(std::span<const char, 16>(header.data(), 16));
    std::array<std::byte, 32> key{};
    EXPECT_FALSE(prefetch->Take(password, salt, key));
    EXPECT_TRUE(AllZero(key));

    // Another password gets nothing, and the key is gone afterwards.
    prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    EXPECT_FALSE(prefetch->Take("another password", salt, key));
    EXPECT_TRUE(AllZero(key));
    EXPECT_FALSE(prefetch->Take(password, salt, key));
}

TEST(ManifestKeyPrefetch, FileRewrittenMeanwhileIsReadWithItsOwnKey) {
    TempDir dir;
    const auto path = dir / "GameConfig.pmcf";
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"old"})");
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(path);
    tools::WriteEncryptedManifest(path, R"({"manifestVersion":8,"gameVersion":"new"})");  // a new salt
    EXPECT_EQ(PellmoorUtilities::ReadEncryptedManifest(path, {}, prefetch.get())->GameVersion, "new");
}

TEST(ManifestKeyPrefetch, MissingOrShortFileLeavesTheErrorsToTheRead) {
    TempDir dir;
    WriteFile(dir / "short", std::string(10, 'x'));
    for (const char* name : {"missing", "short"}) {
        auto prefetch = PellmoorUtilities::PrefetchManifestKey(dir / name);
        std::array<std::byte, 16> salt{};
        std::array<std::byte, 32> key{};
        EXPECT_FALSE(prefetch->Take(settings::kManifestPassword, salt, key)) << name;
    }
    auto prefetch = PellmoorUtilities::PrefetchManifestKey(dir / "missing");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "missing", {}, prefetch.get()), NotFoundError);
    prefetch = PellmoorUtilities::PrefetchManifestKey(dir / "short");
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "short", {}, prefetch.get()), InvalidDataError);
}

TEST(EncryptedMetadata, CancelledBeforeReading) {
    TempDir dir;
    WriteFile(dir / "m", std::string(64, 'x'));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(PellmoorUtilities::ReadEncryptedManifest(dir / "m", stop.get_token()), CancelledError);
}

} // namespace
} // namespace bs::data
