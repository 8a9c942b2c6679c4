/*
 * Finds the package identity of the process and builds its folder paths. IsPackagedApp and
 * PackageFamilyName both go through AskName, with a query looked up in kernel32 at run time. The
 * folder functions join the local application data folder, the family name and a leaf, so they
 * throw when there is no package.
 */
#include "platform/packaged_app.hpp"

#include <windows.h>

#include <vector>

#include "common/errors.hpp"
#include "platform_errors.hpp"
#include "platform/known_folders.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// GetCurrentPackageFullName and GetCurrentPackageFamilyName (Windows 8 and later; not declared
// by every SDK), bound at run time.
using PackageNameQuery = LONG(WINAPI*)(UINT32* length, PWSTR buffer);

// Null when kernel32 lacks the function, which AskName reports as no name.
PackageNameQuery BindQuery(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<PackageNameQuery>(
        reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

constexpr LONG kNoPackage = 15700;  // APPMODEL_ERROR_NO_PACKAGE

[[noreturn]] void ThrowNotPackaged() {
    throw detail::NotPackagedError();
}

// The name the query reports, or none when the process has no package identity.
bool AskName(PackageNameQuery query, std::wstring& name) {
    if (query == nullptr) return false;
    UINT32 length = 0;
    // With no buffer, a packaged process answers ERROR_INSUFFICIENT_BUFFER and puts the needed
    // size in length.
    const LONG first = query(&length, nullptr);
    if (first == kNoPackage || first != ERROR_INSUFFICIENT_BUFFER) return false;
    // The vector is zeroed and one element longer than asked, so the text read from it ends in a
    // null.
    std::vector<wchar_t> buffer(length + 1);
    if (query(&length, buffer.data()) != ERROR_SUCCESS) return false;
    name.assign(buffer.data());
    return true;
}

std::string PackageFolder(const char* leaf) {
    return LocalAppDataFolder() + "\\Packages\\" + PackageFamilyName() + "\\" + leaf;
}

} // namespace

bool IsPackagedApp() noexcept {
    try {
        std::wstring name;
        return AskName(BindQuery("GetCurrentPackageFullName"), name);
    } catch (...) {
        // An exception, such as a failed allocation, must not leave a noexcept function.
        return false;
    }
}

std::string PackageFamilyName() {
    std::wstring name;
    if (!AskName(BindQuery("GetCurrentPackageFamilyName"), name)) ThrowNotPackaged();
    return detail::Narrow(name);
}

std::string PackagedLocalFolder() { return PackageFolder("LocalState"); }
std::string PackagedLocalCacheFolder() { return PackageFolder("LocalCache"); }

} // namespace bs::platform
