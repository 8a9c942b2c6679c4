#pragma once
// What PBKDF2 with HMAC (RFC 8018) does alike whatever the hash: HMAC's precomputed starting
// states and the frame of numbered output blocks.
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/errors.hpp"

namespace bs {

// HMAC's two starting states over a hash whose state can be kept: the states after the key block
// XOR ipad and after the key block XOR opad, computed once so that every later message starts
// from them. A key longer than the block is hashed first. Every copy of key material is wiped.
// `Hash` takes its message a byte at a time: `AddByte(uint8_t)`, `Absorb(span<const byte>)`,
// `Finish()` giving the digest, a public `state`; and it names `BlockSize` and
// `StoreDigest(digest, span<byte>)`, which writes the digest's first bytes.
template <class Hash>
struct HmacKey final {
    decltype(Hash::state) inner;
    decltype(Hash::state) outer;

    explicit HmacKey(std::span<const std::byte> password) {
        std::array<std::byte, Hash::BlockSize> block{};
        if (password.size() > Hash::BlockSize) {
            Hash hashed;
            hashed.Absorb(password);
            auto digest = hashed.Finish();
            Hash::StoreDigest(digest, block);
            OPENSSL_cleanse(&digest, sizeof digest);
            OPENSSL_cleanse(&hashed, sizeof hashed);
        } else {
            std::copy(password.begin(), password.end(), block.begin());
        }
        Hash in, out;
        for (const std::byte b : block) {
            in.AddByte(std::to_integer<std::uint8_t>(b ^ std::byte{0x36}));
            out.AddByte(std::to_integer<std::uint8_t>(b ^ std::byte{0x5c}));
        }
        inner = in.state;
        outer = out.state;
        OPENSSL_cleanse(block.data(), block.size());
        OPENSSL_cleanse(&in, sizeof in);
        OPENSSL_cleanse(&out, sizeof out);
    }
    ~HmacKey() {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
    HmacKey(const HmacKey&) = delete;
    HmacKey& operator=(const HmacKey&) = delete;
};

// Fills `out` with PBKDF2's output: blocks of `DigestSize` bytes numbered from 1, the last one
// cut short, each from `deriveBlock(index, block)`. Throws bs::ArgumentError when `iterations` is
// below 1 or `out` needs more than 2^32 - 1 blocks, before anything is derived.
template <std::size_t DigestSize, class DeriveBlock>
void Pbkdf2Blocks(int iterations, std::span<std::byte> out, DeriveBlock deriveBlock) {
    if (iterations < 1) throw ArgumentError("The iteration count must be at least 1.");
    if (!out.empty() && (out.size() - 1) / DigestSize >= 0xffffffffULL)
        throw ArgumentError("The derived key is too long.");
    for (std::size_t offset = 0; offset < out.size(); offset += DigestSize) {
        const auto index = static_cast<std::uint32_t>(offset / DigestSize + 1);
        deriveBlock(index, out.subspan(offset, std::min(DigestSize, out.size() - offset)));
    }
}

} // namespace bs
