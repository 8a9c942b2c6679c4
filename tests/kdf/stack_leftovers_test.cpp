// After PBKDF2-HMAC-SHA3-512 returns, the stack it ran on holds none of the key's state: not the
// lanes of HMAC's inner and outer key states, not the last U block, not the derived words. The
// stack below the caller is read right after the call, before anything else runs there.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kdf/keccak.hpp"
#include "kdf/pbkdf2_sha3.hpp"
#include "keccak_forms.hpp"
#include "pbkdf2_reference.hpp"

#if defined(_MSC_VER)
#define BS_TEST_NOINLINE __declspec(noinline)
#else
#define BS_TEST_NOINLINE __attribute__((noinline))
#endif

namespace {

using bs::kdf::KeccakForm;
using bs::kdf::KeccakState;
using bs::test::Bytes;

constexpr std::size_t kRate = 72;
constexpr std::size_t kBlock = 64;
// How much of the stack below the caller is read: far more than the derivation uses.
constexpr std::size_t kScanWords = 64 * 1024 / 8;

std::vector<std::uint64_t> Words(const Bytes& bytes) {
    std::vector<std::uint64_t> words(bytes.size() / 8);
    std::memcpy(words.data(), bytes.data(), words.size() * 8);
    return words;
}

// The state after absorbing the HMAC key block XOR `pad`, as the 25 lanes of the sponge.
KeccakState KeyState(const Bytes& password, std::byte pad) {
    Bytes block(kRate);
    if (password.size() > kRate) {
        unsigned int n = 0;
        EVP_Digest(password.data(), password.size(), reinterpret_cast<unsigned char*>(block.data()), &n,
                   EVP_sha3_512(), nullptr);
    } else {
        std::copy(password.begin(), password.end(), block.begin());
    }
    KeccakState state{};
    for (std::size_t i = 0; i < kRate; ++i)
        state[i / 8] ^= std::uint64_t{std::to_integer<std::uint8_t>(block[i] ^ pad)} << (8 * (i % 8));
    bs::kdf::KeccakF1600(KeccakForm::Portable, state);
    return state;
}

// What one derivation must give, and the 8-byte values it must not leave behind, each group named.
struct Expected {
    Bytes key;
    std::vector<std::uint64_t> secrets;
    std::vector<std::pair<const char*, std::size_t>> groups; // name and number of words, in order
};

// Computed on a thread of its own, so that the copies this computation leaves on its stack are not
// on the stack the test reads.
Expected Compute(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    Expected e;
    std::thread([&] {
        const auto add = [&e](const char* name, const auto& words) {
            e.secrets.insert(e.secrets.end(), words.begin(), words.end());
            e.groups.emplace_back(name, words.size());
        };
        add("inner key state", KeyState(password, std::byte{0x36}));
        add("outer key state", KeyState(password, std::byte{0x5c}));
        const std::size_t whole = (length + kBlock - 1) / kBlock * kBlock;
        const Bytes t = bs::test::OpenSslPbkdf2(password, salt, iterations, whole, EVP_sha3_512());
        Bytes lastU = t;
        if (iterations > 1) {
            const Bytes before = bs::test::OpenSslPbkdf2(password, salt, iterations - 1, whole, EVP_sha3_512());
            for (std::size_t i = 0; i < lastU.size(); ++i) lastU[i] ^= before[i];
        }
        add("derived blocks", Words(t));
        add("last U blocks", Words(lastU));
        e.key.assign(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(length));
    }).join();
    return e;
}

// Reads the stack below its caller's frame and counts, for each of `secrets`, the words equal to it.
BS_TEST_NOINLINE void CountLeftovers(const std::uint64_t* secrets, std::size_t* hits, std::size_t count) {
    volatile std::uint64_t below[kScanWords];
    // Not written here: it holds what the calls before left on the stack. The empty statement
    // tells the compiler that something it cannot see may have written it.
    asm volatile("" : : "r"(below) : "memory");
    for (std::size_t i = 0; i < kScanWords; ++i) {
        const std::uint64_t word = below[i];
        for (std::size_t j = 0; j < count; ++j) hits[j] += word == secrets[j] ? 1 : 0;
    }
}

// Derives, then reads the stack the derivation ran on: both calls start from this frame.
BS_TEST_NOINLINE void DeriveThenCountLeftovers(KeccakForm form, const Bytes& password, const Bytes& salt,
                                               int iterations, Bytes& out, const std::vector<std::uint64_t>& secrets,
                                               std::vector<std::size_t>& hits) {
    bs::kdf::Pbkdf2HmacSha3_512(form, password, salt, iterations, out);
    CountLeftovers(secrets.data(), hits.data(), secrets.size());
}

// "none", or how many words of each group were found.
std::string Describe(const Expected& e, const std::vector<std::size_t>& hits) {
    std::string found;
    std::size_t first = 0;
    for (const auto& [name, size] : e.groups) {
        std::size_t n = 0;
        for (std::size_t j = first; j < first + size; ++j) n += hits[j];
        if (n != 0) found += (found.empty() ? "" : ", ") + std::to_string(n) + " words of the " + name;
        first += size;
    }
    return found.empty() ? "none" : found;
}

struct Shape {
    std::size_t password; // up to, at and past the 72-byte block (hashed first)
    std::size_t salt;     // within the first rate block, and past it
    int iterations;
    std::size_t length;   // one block, and two
};

class StackLeftovers : public bs::test::KeccakFormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, StackLeftovers, bs::test::kEveryKeccakForm, bs::test::KeccakFormName);

TEST_P(StackLeftovers, NoneOfTheKeysStateStaysOnTheStack) {
    for (const Shape shape : {Shape{10, 16, 1, 32}, Shape{10, 16, 2, 32}, Shape{50, 16, 1000, 32},
                              Shape{72, 100, 3, 100}, Shape{100, 16, 2, 32}, Shape{100, 100, 5, 100}}) {
        SCOPED_TRACE(testing::Message() << "password " << shape.password << ", salt " << shape.salt
                                        << ", iterations " << shape.iterations << ", length " << shape.length);
        // Seeds no other test uses, so that no other test's leftovers can match.
        const Bytes password = bs::test::Pattern(shape.password, 41);
        const Bytes salt = bs::test::Pattern(shape.salt, 42);
        const Expected expected = Compute(password, salt, shape.iterations, shape.length);
        Bytes out(shape.length);
        std::vector<std::size_t> hits(expected.secrets.size());
        DeriveThenCountLeftovers(GetParam(), password, salt, shape.iterations, out, expected.secrets, hits);
        EXPECT_EQ(Describe(expected, hits), "none");
        // The check above means something only if the derivation ran and the secrets are right.
        EXPECT_EQ(out, expected.key);
    }
}

} // namespace
