/*
 * Decodes straight into the caller's buffer, refilling in_ from the source below whenever the
 * decoder runs dry. Decoder state, the unread part of in_ and done_ carry over between calls, so
 * the output can be taken in pieces of differing size.
 */
#include "brotli_source.hpp"

#include "common/errors.hpp"

#include <brotli/decode.h>

namespace bs::data::detail {

BrotliSource::BrotliSource(std::unique_ptr<ByteSource> below)
    : below_(std::move(below)), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {
    if (state_ == nullptr) throw std::bad_alloc();
}

BrotliSource::~BrotliSource() { BrotliDecoderDestroyInstance(state_); }

std::size_t BrotliSource::Read(std::span<std::byte> buffer) {
    if (done_ || buffer.empty()) return 0;
    std::size_t availableOut = buffer.size();
    auto* nextOut = reinterpret_cast<std::uint8_t*>(buffer.data());
    for (;;) {
        const auto result =
            BrotliDecoderDecompressStream(state_, &availableIn_, &nextIn_, &availableOut, &nextOut, nullptr);
        const std::size_t produced = buffer.size() - availableOut;
        switch (result) {
        case BROTLI_DECODER_RESULT_ERROR: throw InvalidDataError("Decoder ran into invalid data.");
        case BROTLI_DECODER_RESULT_SUCCESS:
            done_ = true;
            while (below_->Read(in_) > 0) {
            }
            return produced;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: return produced;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: break;
        }
        // Bytes already decoded go out before more input is fetched, so a failure below cannot
        // lose them and 0 is left to mean the end.
        if (produced > 0) return produced;
        // The decoder asks for input only after using up in_, so overwriting it loses nothing.
        availableIn_ = below_->Read(in_);
        nextIn_ = reinterpret_cast<const std::uint8_t*>(in_.data());
        if (availableIn_ == 0) throw InvalidDataError("Unexpected end of the compressed data.");
    }
}

} // namespace bs::data::detail
