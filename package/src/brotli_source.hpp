#pragma once
// Decompresses one Brotli stream read from the source below it. Damaged data is
// bs::InvalidDataError("Decoder ran into invalid data."); input that ends inside the stream is
// bs::InvalidDataError("Unable to read beyond the end of the stream."). Bytes after the end of
// the Brotli stream are never read. An error of the layer below, or of the decoder, that comes
// after some bytes of a read were decoded ends that read with those bytes; the next read throws it.
#include <cstdint>
#include <exception>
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
    void Decode(std::uint8_t*& out, std::size_t& room);

    std::unique_ptr<ByteSource> inner_;
    BrotliDecoderStateStruct* state_;
    std::vector<std::byte> input_;
    const std::uint8_t* next_ = nullptr;
    std::size_t available_ = 0;
    std::exception_ptr failure_;
    bool finished_ = false;
};

} // namespace bs::package
