#pragma once
// Decompresses one Brotli stream read from the source below, which it owns. Damaged data is
// bs::InvalidDataError("Decoder ran into invalid data."); input that ends inside the stream is
// bs::InvalidDataError("Unable to read beyond the end of the stream."). An error of the layer
// below, or of the decoder, met after some bytes of a read were decoded ends that read with those
// bytes; the next read throws it. What follows the stream's end depends on `after`.
#include "io/byte_source.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

struct BrotliDecoderStateStruct;

namespace bs::io {

enum class AfterBrotliStream {
    // Bytes after the end of the stream are never read (nor any error of the layer below there).
    Ignore,
    // The read that completes the stream reads the layer below to its end and throws its errors,
    // so an AES-CBC source below always checks its final block.
    ReadBelowToItsEnd,
};

class BrotliSource final : public ByteSource {
public:
    // Reads the source below `readSize` bytes at a time.
    BrotliSource(std::unique_ptr<ByteSource> below, AfterBrotliStream after, std::size_t readSize = 64 * 1024);
    ~BrotliSource() override;
    BrotliSource(const BrotliSource&) = delete;
    BrotliSource& operator=(const BrotliSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    void Decode(std::uint8_t*& out, std::size_t& room);

    std::unique_ptr<ByteSource> below_;
    AfterBrotliStream after_;
    BrotliDecoderStateStruct* state_;
    std::vector<std::byte> input_;
    const std::uint8_t* next_ = nullptr;
    std::size_t available_ = 0;
    std::exception_ptr failure_;
    bool finished_ = false;
    bool belowEnded_ = false;
};

} // namespace bs::io
