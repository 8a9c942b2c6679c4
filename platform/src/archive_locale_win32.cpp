#include <locale.h>

#include "platform/archive_locale.hpp"

// libarchive takes the C runtime's LC_CTYPE as the charset of the names it hands over: under any
// locale but "C" it converts the bytes of ustar and GNU names from the OEM code page, and the
// code-page conversions compose decomposed letters. The thread gets a locale of its own, set to
// "C", for as long as the scope lasts.

namespace bs::platform {

ArchiveLocale::ArchiveLocale() = default;
ArchiveLocale::~ArchiveLocale() = default;

ArchiveLocale::Scope::Scope(const ArchiveLocale&) {
    previousMode_ = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (previousMode_ == -1) {
        return;
    }
    const char* current = ::setlocale(LC_CTYPE, nullptr);
    previousName_ = current != nullptr ? current : "C";
    ::setlocale(LC_CTYPE, "C");
    active_ = true;
}

ArchiveLocale::Scope::~Scope() {
    if (active_) {
        ::setlocale(LC_CTYPE, previousName_.c_str());
        ::_configthreadlocale(previousMode_);
    }
}

} // namespace bs::platform
