#pragma once
// Makes the calling thread's character conversions UTF-8 for this object's lifetime, so that
// libarchive hands over non-ASCII entry names whole whatever the process locale is. Thread-local;
// the process locale is not touched.
namespace bs::package {

class Utf8ThreadLocale final {
public:
    Utf8ThreadLocale();
    ~Utf8ThreadLocale();
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    void* locale_ = nullptr;
    void* previous_ = nullptr;
};

} // namespace bs::package
