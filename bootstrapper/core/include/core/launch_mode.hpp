#pragma once
// The launch mode: what a start of the program is asked to do, read from its command line.
#include <cstdint>
#include <string>
#include <vector>

namespace bs::core {

// The values are those the command-line rule is described with.
enum class LaunchMode : std::int32_t { Normal = 0, Cleanup = 1, Prebuild = 2, Rebuild = 3, QuickLoad = 4 };

// The mode of a command line: its last argument decides ("--qload", "--rebuild", "--prebuild",
// "--cleanup", compared exactly; anything else, argument 0 the program's own path included, is
// Normal). Pure; thread-safe.
LaunchMode LaunchModeFromArgs(const std::vector<std::string>& args);

} // namespace bs::core
