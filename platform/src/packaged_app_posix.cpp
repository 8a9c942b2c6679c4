#include "platform/packaged_app.hpp"

#include "common/errors.hpp"

namespace bs::platform {
namespace {

[[noreturn]] void ThrowNotPackaged() {
    throw InvalidOperationError("The process is not a packaged application.");
}

} // namespace

bool IsPackagedApp() noexcept { return false; }
std::string PackageFamilyName() { ThrowNotPackaged(); }
std::string PackagedLocalFolder() { ThrowNotPackaged(); }
std::string PackagedLocalCacheFolder() { ThrowNotPackaged(); }

} // namespace bs::platform
