#include "platform/input_file.hpp"

namespace bs::platform {

std::FILE* OpenForReading(const std::filesystem::path& path) { return ::_wfopen(path.c_str(), L"rb"); }

} // namespace bs::platform
