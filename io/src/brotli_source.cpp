#include "io/brotli_source.hpp"

#include "common/errors.hpp"

#include <brotli/decode.h>

#include <new>
#include <utility>

namespace bs::io {
BrotliSource::BrotliSource(std::unique_ptr<ByteSource> below, AfterBrotliStream after, std::size_t readSize)
    : below_(std::move(below)), after_(after), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)),
      input_(readSize) {
    if (state_ == nullptr) throw std::bad_alloc();
}

BrotliSource::~BrotliSource() { BrotliDecoderDestroyInstance(state_); }

std::size_t BrotliSource::Read(std::span<std::byte> buffer) {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    if (finished_ || buffer.empty()) return 0;
    auto* out = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::size_t room = buffer.size();
    try {
        Decode(out, room);
    } catch (...) {
        if (room == buffer.size()) throw;
        failure_ = std::current_exception(); // the bytes decoded before it go first
    }
    if (finished_ && after_ == AfterBrotliStream::ReadBelowToItsEnd) {
        while (!belowEnded_) belowEnded_ = below_->Read(input_) == 0;
    }
    return buffer.size() - room;
}

void BrotliSource::Decode(std::uint8_t*& out, std::size_t& room) {
    const std::size_t wanted = room;
    while (room > 0) {
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(state_, &available_, &next_, &room, &out, nullptr);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            finished_ = true;
            return;
        }
        if (result == BROTLI_DECODER_RESULT_ERROR) throw InvalidDataError("Decoder ran into invalid data.");
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            // The decoder keeps what it needs of its input, so lent input may go with the next read.
            const std::span<const std::byte> got = below_->ReadSome(input_);
            if (got.empty()) {
                belowEnded_ = true;
                if (room != wanted) return; // hand over what was decoded; the next read reports the cut
                throw InvalidDataError("Unable to read beyond the end of the stream.");
            }
            next_ = reinterpret_cast<const std::uint8_t*>(got.data());
            available_ = got.size();
        }
        // NEEDS_MORE_OUTPUT: the buffer is full, the loop ends.
    }
}

} // namespace bs::io
