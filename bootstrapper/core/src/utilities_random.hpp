#pragma once
// Random names for new files and folders.
#include <string>

namespace bs::core::detail {

// Eight characters, a dot and three characters (lower-case letters and digits) made from 8 bytes
// of the system's random source, like "k3x0qz5m.t2a". Thread-safe.
std::string RandomFileName();

} // namespace bs::core::detail
