/*
 * Reports the device form as 0, unset, on POSIX systems.
 */
#include "platform/device_form.hpp"

namespace bs::platform {

std::uint32_t DeviceForm() { return 0; }

} // namespace bs::platform
