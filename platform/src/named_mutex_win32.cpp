/*
 * Claims a named Windows mutex for the first caller to create it. Create stores the handle only
 * when the mutex is new; a name that exists or may not be opened sets createdNew to false, and
 * other failures throw.
 */
#include "platform/named_mutex.hpp"

#include <windows.h>

#include <utility>

#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {

NamedMutex NamedMutex::Create(std::string_view name, bool& createdNew) {
    NamedMutex mutex;
    createdNew = true;
    const std::wstring wide = detail::Widen(name);
    HANDLE handle = CreateMutexW(nullptr, TRUE, name.empty() ? nullptr : wide.c_str());
    // Read straight after the call, since a successful CreateMutexW reports an existing name only
    // through the last error.
    const DWORD error = GetLastError();
    if (handle == nullptr) {
        if (error == ERROR_ACCESS_DENIED) {
            createdNew = false;
            return mutex;
        }
        detail::ThrowWin32Error(error, "Create mutex", name);
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        createdNew = false;
        return mutex;
    }
    mutex.handle_ = reinterpret_cast<std::intptr_t>(handle);
    mutex.held_ = true;
    return mutex;
}

void NamedMutex::Close() noexcept {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
    held_ = false;
}

} // namespace bs::platform
