/*
 * Switches the calling thread to a UTF-8 character locale for the life of a Scope, leaving the
 * process locale alone. The Utf8ThreadLocale must outlive its scopes, as its destructor frees the
 * locale they use.
 */
#include <locale.h>

#include "platform/thread_locale.hpp"

namespace bs::platform {

Utf8ThreadLocale::Utf8ThreadLocale() {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Without C.UTF-8 on the system this stays null and a Scope changes nothing.
    locale_ = utf8 != static_cast<locale_t>(0) ? utf8 : nullptr;
}

Utf8ThreadLocale::~Utf8ThreadLocale() {
    if (locale_ != nullptr) {
        ::freelocale(static_cast<locale_t>(locale_));
    }
}

Utf8ThreadLocale::Scope::Scope(const Utf8ThreadLocale& locale) {
    if (locale.locale_ != nullptr) {
        previous_ = ::uselocale(static_cast<locale_t>(locale.locale_));
        active_ = true;
    }
}

Utf8ThreadLocale::Scope::~Scope() {
    if (active_) {
        ::uselocale(static_cast<locale_t>(previous_));
    }
}

} // namespace bs::platform
