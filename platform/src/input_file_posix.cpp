#include "platform/input_file.hpp"

namespace bs::platform {

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

} // namespace bs::platform
