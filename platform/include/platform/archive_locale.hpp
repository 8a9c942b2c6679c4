#pragma once
// The character locale libarchive runs under, made current for the calling thread only by a
// Scope, so that entry names reach the reader with their bytes as the archive stores them:
// names of ustar and GNU headers are not converted at all, and PAX names (UTF-8) convert without
// loss. POSIX: a UTF-8 locale. Windows: the "C" locale (libarchive converts nothing under it).
// The process locale is never touched. Not shared between threads.
#include <string>

namespace bs::platform {

class ArchiveLocale final {
public:
    ArchiveLocale();
    ~ArchiveLocale();
    ArchiveLocale(const ArchiveLocale&) = delete;
    ArchiveLocale& operator=(const ArchiveLocale&) = delete;

    class Scope final {
    public:
        explicit Scope(const ArchiveLocale& locale);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void* previous_ = nullptr;  // POSIX: the thread's locale before
        std::string previousName_;  // Windows: the thread's character locale before
        int previousMode_ = 0;      // Windows: whether the thread had a locale of its own
        bool active_ = false;
    };

private:
    void* locale_ = nullptr;
};

} // namespace bs::platform
