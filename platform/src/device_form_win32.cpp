#include "platform/device_form.hpp"

#include <windows.h>

namespace bs::platform {
namespace {

// ntdll's RtlGetDeviceFamilyInfoEnum (Windows 10 and later; not declared by every SDK).
using DeviceFamilyQuery = VOID(NTAPI*)(ULONGLONG* uapInfo, ULONG* family, ULONG* form);

} // namespace

std::uint32_t DeviceForm() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll == nullptr ? nullptr
        : reinterpret_cast<DeviceFamilyQuery>(
              reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetDeviceFamilyInfoEnum")));
    if (query == nullptr) {
        return 0; // Windows before 10 (and Wine) cannot tell: the form is unset
    }
    ULONGLONG uapInfo = 0;
    ULONG family = 0;
    ULONG form = 0;
    query(&uapInfo, &family, &form);
    return form;
}

} // namespace bs::platform
