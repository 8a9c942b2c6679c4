#pragma once
// The package cipher: AES-256 in CBC mode with PKCS #7 padding, holding its derived key and IV.
// The key material is wiped when the object is destroyed. Not copyable; movable.
#include <array>
#include <cstdint>
#include <memory>

namespace bs::io {
class ByteSource;
}

namespace bs::package {

class AesCipher final {
public:
    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t BlockSize = 16;

    AesCipher(const std::array<std::uint8_t, KeySize>& key, const std::array<std::uint8_t, BlockSize>& iv);
    ~AesCipher();
    AesCipher(AesCipher&& other) noexcept;
    AesCipher& operator=(AesCipher&& other) noexcept;
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    const std::array<std::uint8_t, KeySize>& Key() const noexcept { return key_; }
    const std::array<std::uint8_t, BlockSize>& Iv() const noexcept { return iv_; }

    // A source that decrypts `encrypted` to its end; the padding is checked only when the reading
    // reaches the end of the ciphertext, and fails as bs::io::CipherError (a bs::InvalidDataError,
    // "Padding is invalid and cannot be removed."). Takes its own copy of the key and IV.
    std::unique_ptr<io::ByteSource> CreateDecryptor(std::unique_ptr<io::ByteSource> encrypted) const;

private:
    std::array<std::uint8_t, KeySize> key_{};
    std::array<std::uint8_t, BlockSize> iv_{};
};

} // namespace bs::package
