/*
 * Feeds compressed bytes from the inner source, up to 64 KiB at a time, to the streaming decoder,
 * which writes straight into the caller's buffer. Read wraps Decode and either lets its exception
 * out or parks it in failure_. The decoder state, next_ and available_ carry over between calls,
 * so input left from one read is used before more is fetched.
 */
#include "brotli_source.hpp"

#include <brotli/decode.h>

#include <utility>

#include "common/errors.hpp"

namespace bs::package {

namespace {
constexpr std::size_t InputChunk = 64 * 1024;
}

BrotliSource::BrotliSource(std::unique_ptr<ByteSource> inner)
    : inner_(std::move(inner)), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)), input_(InputChunk) {
    if (state_ == nullptr) {
        throw std::bad_alloc();
    }
}

BrotliSource::~BrotliSource() { BrotliDecoderDestroyInstance(state_); }

std::size_t BrotliSource::Read(std::span<std::byte> buffer) {
    if (failure_) {
        // The exchange empties failure_, so a parked error is thrown once.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    if (finished_ || buffer.empty()) {
        return 0;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::size_t room = buffer.size();
    try {
        Decode(out, room);
    } catch (...) {
        // Decode lowers room through the reference, so an unchanged value means this call decoded
        // nothing.
        if (room == buffer.size()) {
            throw;
        }
        failure_ = std::current_exception(); // the bytes decoded before it go first
    }
    return buffer.size() - room;
}

void BrotliSource::Decode(std::uint8_t*& out, std::size_t& room) {
    const std::size_t wanted = room;
    while (room > 0) {
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(state_, &available_, &next_, &room, &out, nullptr);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            finished_ = true;
            return;
        }
        if (result == BROTLI_DECODER_RESULT_ERROR) {
            throw InvalidDataError("Decoder ran into invalid data.");
        }
        // The decoder asks for more only after consuming all it was given, so refilling input_
        // overwrites nothing still needed.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            const std::size_t got = inner_->Read(input_);
            if (got == 0) {
                if (room != wanted) {
                    return; // hand over what was decoded; the next read reports the cut
                }
                throw InvalidDataError("Unable to read beyond the end of the stream.");
            }
            next_ = reinterpret_cast<const std::uint8_t*>(input_.data());
            available_ = got;
        }
        // NEEDS_MORE_OUTPUT: the buffer is full, the loop ends.
    }
}

} // namespace bs::package
