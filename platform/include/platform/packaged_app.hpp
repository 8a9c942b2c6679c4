#pragma once
// Whether the program runs as a packaged (store-installed) Windows application, and that
// package's own folders. On POSIX a program is never packaged. Thread-safe.
#include <string>

namespace bs::platform {

// Windows: false on systems without the package query (Windows 7 and older: the kernel32 entry
// point GetCurrentPackageFullName is bound at run time); otherwise asks for the package full
// name with an empty buffer: APPMODEL_ERROR_NO_PACKAGE (15700) or any code other than
// ERROR_INSUFFICIENT_BUFFER (122) means false; then asks again with a buffer of the reported
// length and answers true exactly when that call succeeds. POSIX: false. Never throws.
bool IsPackagedApp() noexcept;

// The package family name of the running packaged application (Windows:
// GetCurrentPackageFamilyName, bound at run time). Throws bs::InvalidOperationError when the
// process is not a packaged application.
std::string PackageFamilyName();

// The packaged application's local folder: LocalAppData\Packages\<family>\LocalState.
// Throws bs::InvalidOperationError when not packaged. Nothing is created.
std::string PackagedLocalFolder();

// The packaged application's local cache folder: LocalAppData\Packages\<family>\LocalCache.
// Throws bs::InvalidOperationError when not packaged. Nothing is created.
std::string PackagedLocalCacheFolder();

} // namespace bs::platform
