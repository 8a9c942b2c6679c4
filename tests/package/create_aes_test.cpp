// The package key derivation against independently computed known answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "package/package_utilities.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

// Checks the key and IV that PackageUtilities::CreateAes derives from a password and an IV string.
// They are compared with stored answers from a JSON file, with CreateAesDefault and with the
// package writer's own derivation; a last test covers moving the cipher. Hex turns the raw arrays
// into lower-case text so that they compare directly with the strings in the file.
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High half first: 0xA7 gives 'a' (10), then '7'.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

nlohmann::json Vectors() {
    // A file that cannot be opened makes parse throw, and at() throws on an absent key, so missing
    // vectors fail the test.
    std::ifstream in(std::string(BOOTSTRAPPER_VECTORS_DIR) + "/crypto-and-hash.json");
    return nlohmann::json::parse(in).at("packageKdf");
}

TEST(CreateAesTest, MatchesKnownAnswers) {
    int checked = 0;
    // Kept in a local because at() returns a reference into it; before C++23, looping over
    // Vectors().at("vectors") would leave that reference dangling.
    const nlohmann::json vectors = Vectors();
    for (const auto& v : vectors.at("vectors")) {
        SCOPED_TRACE(v.at("name").get<std::string>());
        if (v.at("encrypted").get<bool>()) {
            const AesCipher cipher = PackageUtilities::CreateAes(v.at("password"), v.at("ivString"));
            EXPECT_EQ(Hex(cipher.Key()), v.at("key").get<std::string>());
            EXPECT_EQ(Hex(cipher.Iv()), v.at("iv").get<std::string>());
            ++checked;
        }
        // Looked at for unencrypted vectors too, and not counted in checked.
        const auto& passes = v.at("bootstrapperPasses");
        if (passes.contains("key")) {
            const AesCipher cipher = PackageUtilities::CreateAes(passes.at("password"), passes.at("ivString"));
            EXPECT_EQ(Hex(cipher.Key()), passes.at("key").get<std::string>());
            EXPECT_EQ(Hex(cipher.Iv()), passes.at("iv").get<std::string>());
        }
    }
    EXPECT_GE(checked, 4); // the file must still hold encrypted cases, or this test proves nothing
}

TEST(CreateAesTest, DefaultProviderGivesTheSameKeyAndIv) {
    const AesCipher a = PackageUtilities::CreateAes("pw", "iv");
    const AesCipher b = PackageUtilities::CreateAesDefault("pw", "iv");
    EXPECT_EQ(a.Key(), b.Key());
    EXPECT_EQ(a.Iv(), b.Iv());
}

TEST(CreateAesTest, TestWriterDerivesTheSameKeyAndIv) {
    // The package writer used by the other tests carries its own copy of the derivation.
    for (const auto& [pw, iv] : {std::pair{"pw", ""}, {"pw", " \t"}, {"pw", "iv"}}) {
        const AesCipher ours = PackageUtilities::CreateAes(pw, iv);
        // DerivePackageKey gets bare pointers without lengths, so these sizes must match what it
        // writes.
        std::array<std::uint8_t, 32> key{};
        std::array<std::uint8_t, 16> ivBytes{};
        tools::DerivePackageKey(pw, iv, key.data(), ivBytes.data());
        EXPECT_EQ(ours.Key(), key);
        EXPECT_EQ(ours.Iv(), ivBytes);
    }
}

TEST(CreateAesTest, MovedFromCipherHoldsNoKey) {
    AesCipher a = PackageUtilities::CreateAes("pw", "iv");
    // A copy taken before the move, as a's own key does not survive it.
    const auto key = a.Key();
    AesCipher b = std::move(a);
    EXPECT_EQ(b.Key(), key);
    EXPECT_EQ(a.Key(), (std::array<std::uint8_t, 32>{})); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace bs::package
