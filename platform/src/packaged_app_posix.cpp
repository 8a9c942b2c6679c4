/*
 * Answers for systems without packaged applications: the test is false, and asking for the family
 * name or a folder throws the not-packaged error.
 */
#include "platform/packaged_app.hpp"

#include "common/errors.hpp"
#include "platform_errors.hpp"

namespace bs::platform {
namespace {

[[noreturn]] void ThrowNotPackaged() {
    throw detail::NotPackagedError();
}

} // namespace

bool IsPackagedApp() noexcept { return false; }
std::string PackageFamilyName() { ThrowNotPackaged(); }
std::string PackagedLocalFolder() { ThrowNotPackaged(); }
std::string PackagedLocalCacheFolder() { ThrowNotPackaged(); }

} // namespace bs::platform
