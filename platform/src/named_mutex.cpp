// The OS-independent part of the named mutex: ownership moves with the object; destruction
// releases it. Create and Close are the OS sides.
#include "platform/named_mutex.hpp"

#include <utility>

namespace bs::platform {

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : held_(std::exchange(other.held_, false)), handle_(std::exchange(other.handle_, -1)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Close();
        held_ = std::exchange(other.held_, false);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

NamedMutex::~NamedMutex() { Close(); }

} // namespace bs::platform
