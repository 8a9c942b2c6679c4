#pragma once
// A UTF-8 character-conversion locale that a Scope makes current for the calling thread only, so
// libarchive hands over non-ASCII entry names whole whatever the process locale is. The process
// locale is never touched. Not shared between threads.
namespace bs::platform {

class Utf8ThreadLocale final {
public:
    Utf8ThreadLocale();
    ~Utf8ThreadLocale();
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

    class Scope final {
    public:
        explicit Scope(const Utf8ThreadLocale& locale);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void* previous_ = nullptr;
        bool active_ = false;
    };

private:
    void* locale_ = nullptr;
};

} // namespace bs::platform
