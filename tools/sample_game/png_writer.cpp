/*
 * Encodes an RGB picture as a PNG file without a compression library, and paints the splash
 * picture itself. WritePng puts a filter byte before each row, wraps the rows in a zlib stream of
 * stored blocks and emits the header, data and end chunks in the order PNG requires. SplashPicture
 * returns its pixels in just the layout WritePng reads.
 */
#include "png_writer.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

namespace bs::tools {
namespace {

std::uint32_t Crc32(const std::string& bytes) {
    // The table is built once, on the first call, for the bit-reversed CRC-32 polynomial that PNG
    // uses.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBe32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type as well.
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBe32(out, Crc32(typed));
}

// A zlib stream of stored deflate blocks.
std::string ZlibStored(const std::string& raw) {
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // Runs at least once, so even empty input gets the final block that a deflate stream needs.
    do {
        // A stored block has a 16-bit length: 70000 bytes become a block of 65535 and a last one
        // of 4465.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        // The length is repeated with its bits inverted, low byte first like the length itself.
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes. It is stored high byte first, unlike the block
    // lengths.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, (b << 16) | a);
    return z;
}

} // namespace

void WritePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (std::uint32_t y = 0; y < height; ++y) {
        raw += '\0';  // filter type: none
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
                   static_cast<std::size_t>(width) * 3);
    }
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    // The explicit size keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", ZlibStored(raw));
    Chunk(png, "IEND", "");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!f) throw IoError("Cannot write " + Utf8FromPath(path));
}

std::vector<std::uint8_t> SplashPicture(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Both bounds are exclusive, so the band is five rows high: rows 271 to 275 at height
            // 360.
            const bool band = y > height * 3 / 4 && y < height * 3 / 4 + 6;
            // Multiplying before dividing keeps the integer steps fine. At width 640 red runs from
            // 20 to 79 from left to right, while blue falls from 190 to 70.
            p[0] = band ? 240 : static_cast<std::uint8_t>(20 + 60 * x / width);
            p[1] = band ? 200 : static_cast<std::uint8_t>(30 + 40 * y / height);
            p[2] = band ? 90 : static_cast<std::uint8_t>(70 + 120 * (width - x) / width);
        }
    }
    return rgb;
}

} // namespace bs::tools
