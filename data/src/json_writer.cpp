/*
 * Builds JSON text in one string buffer that goes to the stream when nearly full; without a stream
 * the text just accumulates. String escapes whatever Plain rejects, decoding UTF-8 first, so the
 * strings it writes are pure ASCII. Destruction does not flush, so with a stream the last step
 * must be a call to Flush.
 */
#include "json_writer.hpp"

#include "common/errors.hpp"

namespace bs::data::detail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, std::uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; an ill-formed one gives U+FFFD and consumes one byte.
std::uint32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Bytes 0x80 to 0xC1 cannot start a sequence and get length 0; those from 0xF5 up pass the
    // 0xE0 test and are reset on the next line.
    int length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (b0 >= 0xF5) length = 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9 it is 0x1F, which leaves 3, and the
    // loop then makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms such as E0 80 80, which decodes to 0, as well as surrogates and
    // values past the Unicode range.
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

bool Plain(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) return false;
    switch (c) {
    case '"': case '\\': case '&': case '\'': case '+': case '<': case '>': case '`': return false;
    default: return true;
    }
}

} // namespace

JsonWriter::JsonWriter(std::ostream* out, std::stop_token stop) : out_(out), stop_(std::move(stop)) {
    buffer_.reserve(kBufferSize);
}

void JsonWriter::Raw(std::string_view bytes) {
    buffer_ += bytes;
    MaybeFlush();
}

void JsonWriter::Integer(std::int64_t value) { Raw(std::to_string(value)); }

void JsonWriter::String(std::string_view value) {
    buffer_ += '"';
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (Plain(c)) {
            buffer_ += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
        case '\\': buffer_ += "\\\\"; ++i; continue;
        case '\b': buffer_ += "\\b"; ++i; continue;
        case '\t': buffer_ += "\\t"; ++i; continue;
        case '\n': buffer_ += "\\n"; ++i; continue;
        case '\f': buffer_ += "\\f"; ++i; continue;
        case '\r': buffer_ += "\\r"; ++i; continue;
        default: break;
        }
        const std::uint32_t cp = c < 0x80 ? (++i, c) : DecodeUtf8(value, i);
        if (cp > 0xFFFF) {
            AppendEscape(buffer_, 0xD800 + ((cp - 0x10000) >> 10));
            AppendEscape(buffer_, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendEscape(buffer_, cp);
        }
    }
    buffer_ += '"';
    MaybeFlush();
}

void JsonWriter::MaybeFlush() {
    // The limit is 14745 bytes, tested after an append, so a long string can grow the buffer well
    // past it.
    if (out_ != nullptr && buffer_.size() >= kBufferSize * 9 / 10) Flush();
}

void JsonWriter::Flush() {
    if (out_ == nullptr) return;
    if (stop_.stop_requested()) throw CancelledError();
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (!*out_) throw IoError("Writing the JSON text failed.");
    buffer_.clear();
}

} // namespace bs::data::detail
