/*
 * Loads the next block over the used one, moving the base offset past it; an empty read ends the
 * input permanently.
 */
#include "json_input.hpp"

#include "common/errors.hpp"

namespace bs::data::detail {

bool JsonInput::Refill() {
    if (ended_) return false;
    if (stop_.stop_requested()) throw CancelledError();
    base_ += static_cast<std::int64_t>(size_);
    pos_ = 0;
    size_ = source_.Read(std::as_writable_bytes(std::span<char>(buffer_)));
    if (size_ == 0) ended_ = true;
    return size_ != 0;
}

} // namespace bs::data::detail
