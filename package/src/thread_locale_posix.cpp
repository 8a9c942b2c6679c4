/*
 * Switches the calling thread to a UTF-8 character-type locale and back on destruction; if that
 * locale cannot be created, both steps do nothing.
 */
#include <locale.h>

#include "thread_locale.hpp"

namespace bs::package {

Utf8ThreadLocale::Utf8ThreadLocale() {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 != static_cast<locale_t>(0)) {
        locale_ = utf8;
        previous_ = ::uselocale(utf8);
    }
}

Utf8ThreadLocale::~Utf8ThreadLocale() {
    // The previous locale goes back first, since a locale still in use must not be freed.
    if (locale_ != nullptr) {
        ::uselocale(static_cast<locale_t>(previous_));
        ::freelocale(static_cast<locale_t>(locale_));
    }
}

} // namespace bs::package
