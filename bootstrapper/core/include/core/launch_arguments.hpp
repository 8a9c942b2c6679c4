#pragma once
// The game's command line: built as one string from the values the launch gathers, so that it can
// be checked piece by piece. Pure functions; safe from any thread; they fail on nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace bs::core {

// What the game is told. Every text is used exactly as given: nothing is escaped or quoted beyond
// the double quotes around the two folders.
struct LaunchArguments {
    std::string DataFolder;                  // the run's cache folder joined with "GameData"
    std::int64_t ProcessId = 0;              // the bootstrapper's own process id
    std::string ProcessName;                 // the bootstrapper's process name, without extension
    std::string ExtraArgs;                   // the manifest's extra arguments, unchanged
    int DeviceKind = 0;                      // 0..4, see DeviceKindFromForm
    std::optional<std::string> SaveFolder;   // set when saves go below the program folder
    std::optional<int> QuickLoadSlot;        // set when a save slot is to be loaded
};

// "--nwapp=\"<data>\" --rqId=<pid> --rqTarget=<name> <extra>" followed by the device option, then
// " --save=\"<folder>\"" and " --qload=<slot>" when they are set.
std::string BuildGameArguments(const LaunchArguments& args);

// The device kind of a device form as the system reports it: 2 tablet -> 1, 5 convertible -> 2,
// 6 detachable -> 3, 46 handheld -> 4, anything else -> 0.
int DeviceKindFromForm(std::uint32_t deviceForm) noexcept;

// The game option of a device kind: " --tablet", " --touch", " --touch", " --handheld", or "" for
// kind 0 and any unknown kind.
const char* DeviceOption(int deviceKind) noexcept;

// The device kind of this machine, from the platform's device form (0 where it has none).
// Throws what the platform query throws (an entry point missing on old Windows versions).
int GetDeviceFormKind();

} // namespace bs::core
