/*
 * Builds the game's command line from the collected launch values, leaving out options that are
 * unset.
 */
#include "core/launch_arguments.hpp"

namespace bs::core {

std::string BuildGameArguments(const LaunchArguments& args) {
    std::string s = "--nwapp=\"";
    // Quoted so that a folder with spaces stays one argument.
    s += args.DataFolder;
    s += "\" --rqId=";
    s += std::to_string(args.ProcessId);
    s += " --rqTarget=";
    s += args.ProcessName;
    s += ' ';
    s += args.ExtraArgs;
    // Each device option brings its own leading space, so an empty one adds nothing.
    s += DeviceOption(args.DeviceKind);
    if (args.SaveFolder) {
        s += " --save=\"";
        s += *args.SaveFolder;
        s += '"';
    }
    if (args.QuickLoadSlot) {
        s += " --qload=";
        s += std::to_string(*args.QuickLoadSlot);
    }
    return s;
}

// Form 46 gives kind 4, hence " --handheld"; an unlisted form gives 0 and no option.
int DeviceKindFromForm(std::uint32_t deviceForm) noexcept {
    switch (deviceForm) {
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    case 46: return 4;
    default: return 0;
    }
}

const char* DeviceOption(int deviceKind) noexcept {
    switch (deviceKind) {
    case 1: return " --tablet";
    case 2:
    case 3: return " --touch";
    case 4: return " --handheld";
    default: return "";
    }
}

} // namespace bs::core
