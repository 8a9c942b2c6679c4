#pragma once
// Buffered character input of the JSON reader over a ByteSource, with the position of the next
// character (line and byte in line) for error messages and a cancellation check per refill.
#include "io/byte_source.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stop_token>
#include <vector>

namespace bs::data::detail {

class JsonInput final {
public:
    static constexpr std::size_t kBufferSize = 16384;

    JsonInput(io::ByteSource& source, std::stop_token stop) : source_(source), stop_(std::move(stop)) {}

    bool AtEnd() { return pos_ == size_ && !Refill(); }
    const char& Current() const { return buffer_[pos_]; }
    void Advance() {
        lastWasNewline_ = buffer_[pos_] == '\n';
        if (lastWasNewline_) {
            previousLineStart_ = lineStart_;
            ++line_;
            lineStart_ = base_ + static_cast<std::int64_t>(pos_) + 1;
        }
        ++pos_;
    }
    std::int64_t Line() const { return line_; }
    std::int64_t BytePositionInLine() const { return Offset() - lineStart_; }
    // The position before the last character read.
    std::int64_t PreviousLine() const { return lastWasNewline_ ? line_ - 1 : line_; }
    std::int64_t PreviousBytePositionInLine() const {
        return Offset() - 1 - (lastWasNewline_ ? previousLineStart_ : lineStart_);
    }

private:
    bool Refill();
    std::int64_t Offset() const { return base_ + static_cast<std::int64_t>(pos_); }

    io::ByteSource& source_;
    std::stop_token stop_;
    std::vector<char> buffer_ = std::vector<char>(kBufferSize);
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    std::int64_t base_ = 0;
    std::int64_t line_ = 0;
    std::int64_t lineStart_ = 0;
    std::int64_t previousLineStart_ = 0;
    bool lastWasNewline_ = false;
    bool ended_ = false;
};

// Input iterator over a JsonInput, as the JSON parser's iterator adapter consumes it; a
// default-constructed iterator is the end.
class JsonInputIterator final {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    JsonInputIterator() = default;
    explicit JsonInputIterator(JsonInput* input) : input_(input) {}

    reference operator*() const { return input_->Current(); }
    JsonInputIterator& operator++() {
        input_->Advance();
        return *this;
    }
    JsonInputIterator operator++(int) {
        auto copy = *this;
        input_->Advance();
        return copy;
    }
    friend bool operator==(const JsonInputIterator& a, const JsonInputIterator& b) { return a.AtEnd() == b.AtEnd(); }

private:
    bool AtEnd() const { return input_ == nullptr || input_->AtEnd(); }

    JsonInput* input_ = nullptr;
};

} // namespace bs::data::detail
