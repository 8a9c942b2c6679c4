// Both forms of Keccak-f[1600] against OpenSSL's SHA3-512 and against each other.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>

#include "kdf/keccak.hpp"
#include "keccak_forms.hpp"
#include "pbkdf2_reference.hpp"

namespace {

using bs::kdf::KeccakF1600;
using bs::kdf::KeccakForm;
using bs::kdf::KeccakState;
using bs::test::Bytes;
using bs::test::Pattern;

class KeccakF1600Form : public bs::test::KeccakFormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, KeccakF1600Form, bs::test::kEveryKeccakForm, bs::test::KeccakFormName);

// One permutation is one SHA3-512 of a message that fits one rate block with its padding.
TEST_P(KeccakF1600Form, OnePermutationGivesOpenSslSha3_512OfShortMessages) {
    for (const std::size_t size : {0, 3, 64, 71}) {
        SCOPED_TRACE(size);
        const Bytes message = Pattern(size, 7);
        KeccakState state{};
        for (std::size_t i = 0; i < size; ++i)
            state[i / 8] ^= std::uint64_t{std::to_integer<std::uint8_t>(message[i])} << (8 * (i % 8));
        state[size / 8] ^= std::uint64_t{0x06} << (8 * (size % 8));
        state[8] ^= std::uint64_t{0x80} << 56;
        KeccakF1600(GetParam(), state);
        Bytes ours(64);
        for (std::size_t i = 0; i < ours.size(); ++i)
            ours[i] = static_cast<std::byte>(state[i / 8] >> (8 * (i % 8)));
        Bytes expected(64);
        unsigned int n = 0;
        ASSERT_EQ(EVP_Digest(message.data(), size, reinterpret_cast<unsigned char*>(expected.data()), &n,
                             EVP_sha3_512(), nullptr),
                  1);
        EXPECT_EQ(ours, expected);
    }
}

// The digest above shows only a third of the state; each form agrees with the portable one on all
// of it, lanes that one keeps complemented included.
TEST_P(KeccakF1600Form, AgreesWithThePortableFormOnTheWholeState) {
    KeccakState a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0x9e3779b97f4a7c15ULL * (i + 1);
    KeccakState b = a;
    for (int i = 0; i < 3; ++i) {
        KeccakF1600(GetParam(), a);
        KeccakF1600(KeccakForm::Portable, b);
        EXPECT_EQ(a, b) << "after " << i + 1 << " permutations";
    }
}

TEST(KeccakF1600, RunsTheFastestFormThatRunsHere) {
    const KeccakForm fastest = bs::kdf::FastestKeccakForm();
    EXPECT_TRUE(bs::kdf::KeccakFormRuns(fastest));
    EXPECT_TRUE(bs::kdf::KeccakFormRuns(KeccakForm::Portable));
    EXPECT_EQ(fastest == KeccakForm::Bmi2, bs::kdf::KeccakFormRuns(KeccakForm::Bmi2));
    KeccakState a{1, 2, 3}, b = a;
    KeccakF1600(a);
    KeccakF1600(fastest, b);
    EXPECT_EQ(a, b);
}

} // namespace
