/*
 * Holds a UTF-8 character locale and switches the calling thread to it while a Scope lives, then
 * puts the thread's earlier locale back. Where the system has no "C.UTF-8", a scope changes
 * nothing.
 */
#include <locale.h>

#include "platform/archive_locale.hpp"

namespace bs::platform {

ArchiveLocale::ArchiveLocale() {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    locale_ = utf8 != static_cast<locale_t>(0) ? utf8 : nullptr;
}

ArchiveLocale::~ArchiveLocale() {
    if (locale_ != nullptr) {
        ::freelocale(static_cast<locale_t>(locale_));
    }
}

ArchiveLocale::Scope::Scope(const ArchiveLocale& locale) {
    if (locale.locale_ != nullptr) {
        previous_ = ::uselocale(static_cast<locale_t>(locale.locale_));
        active_ = true;
    }
}

ArchiveLocale::Scope::~Scope() {
    if (active_) {
        ::uselocale(static_cast<locale_t>(previous_));
    }
}

} // namespace bs::platform
