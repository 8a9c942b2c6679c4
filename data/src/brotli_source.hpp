#pragma once
// Brotli decompression over the source below, which it owns. Corrupt data, and input that ends
// while the decoder still wants bytes, are InvalidDataError. When the compressed stream is
// complete, the source below is read to its end (so a cipher below checks its final block).
#include "data/byte_source.hpp"

#include <memory>
#include <vector>

typedef struct BrotliDecoderStateStruct BrotliDecoderState;

namespace bs::data::detail {

class BrotliSource final : public ByteSource {
public:
    explicit BrotliSource(std::unique_ptr<ByteSource> below);
    ~BrotliSource() override;
    BrotliSource(const BrotliSource&) = delete;
    BrotliSource& operator=(const BrotliSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::unique_ptr<ByteSource> below_;
    BrotliDecoderState* state_;
    std::vector<std::byte> in_ = std::vector<std::byte>(4096);
    std::size_t availableIn_ = 0;
    const std::uint8_t* nextIn_ = nullptr;
    bool done_ = false;
};

} // namespace bs::data::detail
