#include "pax_path.hpp"

#include <algorithm>
#include <cstdint>

namespace bs::package {
namespace {

constexpr std::size_t Block = 512;
constexpr std::size_t SizeOffset = 124;
constexpr std::size_t SizeWidth = 12;
constexpr std::size_t TypeFlagOffset = 156;
constexpr std::int64_t MaxBody = 1 << 20; // libarchive refuses larger extension bodies

std::string_view Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The size field as libarchive reads it: base-256 when the high bit of its first byte is set,
// else octal after leading blanks. -1 for what libarchive would refuse as a body size.
std::int64_t BodySize(std::string_view field) {
    std::uint64_t value = 0;
    if ((static_cast<unsigned char>(field[0]) & 0x80) != 0) {
        if ((static_cast<unsigned char>(field[0]) & 0x40) != 0) {
            return -1; // negative
        }
        for (std::size_t i = 0; i < field.size(); ++i) {
            const auto byte = static_cast<unsigned char>(i == 0 ? field[i] & 0x7F : field[i]);
            value = (value << 8) | byte;
            if (value > MaxBody) {
                return -1;
            }
        }
        return static_cast<std::int64_t>(value);
    }
    std::size_t i = std::min(field.find_first_not_of(" \t"), field.size());
    const bool negative = i < field.size() && field[i] == '-';
    for (i += negative ? 1 : 0; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
        if (value > MaxBody) {
            return -1;
        }
    }
    return negative && value != 0 ? -1 : static_cast<std::int64_t>(value);
}

// The value of the last `path` record (a GNU.sparse.name record overriding it), up to any NUL,
// or nullopt when there is none or the records are malformed.
std::optional<std::string_view> PathRecord(std::string_view records) {
    std::string_view path;
    std::string_view override;
    while (!records.empty()) {
        const std::size_t space = records.find(' ');
        if (space == 0 || space == std::string_view::npos || space > 18 ||
            records.find_first_not_of("0123456789") != space) {
            return std::nullopt;
        }
        std::size_t length = 0;
        for (std::size_t i = 0; i < space; ++i) {
            length = length * 10 + static_cast<std::size_t>(records[i] - '0');
        }
        if (length <= space || length > 999999 || length > records.size() || records[length - 1] != '\n') {
            return std::nullopt;
        }
        const std::string_view record = records.substr(space + 1, length - space - 2);
        const std::size_t equals = record.find('=');
        if (equals == 0 || equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = record.substr(0, equals);
        const std::string_view value = record.substr(equals + 1);
        if (key == "path") {
            path = value.substr(0, value.find('\0'));
        } else if (key == "GNU.sparse.name") {
            override = value.substr(0, value.find('\0'));
        }
        records.remove_prefix(length);
    }
    if (!override.empty()) {
        return override;
    }
    if (!path.empty()) {
        return path;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> PaxPath(std::span<const std::byte> headers) {
    char outermost = '\0'; // the first 'L' or 'x' of the run
    std::optional<std::string_view> lastPax;
    for (std::size_t at = 0; headers.size() - at >= Block;) {
        const std::string_view header = Text(headers.subspan(at, Block));
        char type = header[TypeFlagOffset];
        type = type == 'X' ? 'x' : type;
        if (type != 'x' && type != 'L' && type != 'K' && type != 'g' && type != 'A' && type != 'V') {
            if (outermost != 'x' || !lastPax) {
                return std::nullopt;
            }
            return PathRecord(*lastPax);
        }
        // A volume header has no body that libarchive reads.
        const std::int64_t size = type == 'V' ? 0 : BodySize(header.substr(SizeOffset, SizeWidth));
        if (size < 0 || static_cast<std::uint64_t>(size) > headers.size() - at - Block) {
            return std::nullopt;
        }
        if (type == 'x') {
            lastPax = Text(headers.subspan(at + Block, static_cast<std::size_t>(size)));
        }
        if (outermost == '\0' && (type == 'x' || type == 'L')) {
            outermost = type;
        }
        at += Block + ((static_cast<std::size_t>(size) + Block - 1) / Block) * Block;
        if (at > headers.size()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace bs::package
