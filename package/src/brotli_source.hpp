#pragma once
// Decompresses one Brotli stream read from the source below it. Damaged data is
// bs::InvalidDataError("Decoder ran into invalid data."); input that ends inside the stream is
// bs::InvalidDataError("Unable to read beyond the end of the stream."). Bytes after the end of
// the Brotli stream are never read.
#include <memory>
#include <vector>

#include "package/byte_source.hpp"

struct BrotliDecoderStateStruct;

namespace bs::package {

class BrotliSource final : public ByteSource {
public:
    explicit BrotliSource(std::unique_ptr<ByteSource> inner);
    ~BrotliSource() override;
    BrotliSource(const BrotliSource&) = delete;
    BrotliSource& operator=(const BrotliSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::unique_ptr<ByteSource> inner_;
    BrotliDecoderStateStruct* state_;
    std::vector<std::byte> input_;
    const std::uint8_t* next_ = nullptr;
    std::size_t available_ = 0;
    bool finished_ = false;
};

} // namespace bs::package
