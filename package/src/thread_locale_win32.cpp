#include "thread_locale.hpp"

namespace bs::package {

// libarchive converts names through the wide-character API on Windows; nothing to set.
Utf8ThreadLocale::Utf8ThreadLocale() = default;
Utf8ThreadLocale::~Utf8ThreadLocale() = default;

} // namespace bs::package
