#pragma once
// Pictures and icons decoded by the UI toolkit. The core holds them without looking inside.
#include <filesystem>
#include <memory>

namespace bs::core {

// A decoded picture or icon; its contents belong to the UI toolkit.
class UiImage {
public:
    virtual ~UiImage() = default;
};

// Called on the UI thread.
class IImageLoader {
public:
    virtual ~IImageLoader() = default;
    // Decodes a picture file; null when it cannot be read or decoded.
    virtual std::shared_ptr<UiImage> LoadBitmap(const std::filesystem::path& file) = 0;
    // Decodes an icon file; null when it cannot be read or decoded.
    virtual std::shared_ptr<UiImage> LoadIcon(const std::filesystem::path& file) = 0;
    // The program's built-in window icon; never null.
    virtual std::shared_ptr<UiImage> DefaultIcon() = 0;
};

} // namespace bs::core
