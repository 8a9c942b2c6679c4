#pragma once
// The form of the device the program runs on, as Windows reports it. Thread-safe.
#include <cstdint>

namespace bs::platform {

// The device form reported by ntdll's RtlGetDeviceFamilyInfoEnum (bound at run time): e.g.
// 2 tablet, 3 desktop, 4 notebook, 5 convertible, 6 detachable, 46 handheld; 0 when the system
// leaves it unset, and also where the entry point is missing (before Windows 10, and Wine): a
// device hint that cannot be read never stops the game's start. POSIX: always 0.
std::uint32_t DeviceForm();

} // namespace bs::platform
