/*
 * Reduces the command line to a single launch mode. Each argument overwrites the mode, so the last
 * one decides: "--qload --cleanup" gives Cleanup, and no arguments give Normal.
 */
#include "core/launch_mode.hpp"

namespace bs::core {

LaunchMode LaunchModeFromArgs(const std::vector<std::string>& args) {
    LaunchMode mode = LaunchMode::Normal;
    for (const std::string& arg : args) {
        if (arg == "--qload") mode = LaunchMode::QuickLoad;
        else if (arg == "--rebuild") mode = LaunchMode::Rebuild;
        else if (arg == "--prebuild") mode = LaunchMode::Prebuild;
        else if (arg == "--cleanup") mode = LaunchMode::Cleanup;
        else mode = LaunchMode::Normal;
    }
    return mode;
}

} // namespace bs::core
