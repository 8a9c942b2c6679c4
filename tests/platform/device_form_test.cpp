#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/device_form.hpp"

namespace bs::platform {
namespace {

// Where the system cannot tell the device form (POSIX; Windows before 10 and Wine, which lack
// ntdll's RtlGetDeviceFamilyInfoEnum), the form is 0, never an error.
TEST(DeviceForm, IsZeroWhereTheSystemCannotTell) {
#ifdef _WIN32
    const bool known = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetDeviceFamilyInfoEnum") != nullptr;
#else
    const bool known = false;
#endif
    std::uint32_t form = 99;
    EXPECT_NO_THROW(form = DeviceForm());
    if (!known) {
        EXPECT_EQ(form, 0u);
    }
    EXPECT_EQ(DeviceForm(), form) << "the form does not change while the program runs";
}

} // namespace
} // namespace bs::platform
