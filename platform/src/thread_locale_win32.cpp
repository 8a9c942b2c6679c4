#include "platform/thread_locale.hpp"

namespace bs::platform {

// libarchive converts names through the wide-character API on Windows; nothing to switch.
Utf8ThreadLocale::Utf8ThreadLocale() = default;
Utf8ThreadLocale::~Utf8ThreadLocale() = default;
Utf8ThreadLocale::Scope::Scope(const Utf8ThreadLocale&) {}
Utf8ThreadLocale::Scope::~Scope() = default;

} // namespace bs::platform
