#pragma once
// A minimal PNG writer for the sample game's splash picture: 8-bit RGB, no filtering, the image
// data in stored (uncompressed) deflate blocks. Throws bs::IoError when the file cannot be written.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bs::tools {

// `rgb` holds width * height * 3 bytes, row by row from the top.
void WritePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb);

// The sample's splash picture: a dark gradient with a light band near the bottom.
std::vector<std::uint8_t> SplashPicture(std::uint32_t width, std::uint32_t height);

} // namespace bs::tools
