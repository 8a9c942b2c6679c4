#pragma once
// Decodes the splash picture and window icons with Qt's image readers (WebP, PNG, ICO plugins).
#include <QIcon>
#include <QPixmap>

#include "core/image_loader.hpp"

namespace bs::app {

class QtBitmap final : public core::UiImage {
public:
    explicit QtBitmap(QPixmap pixmap) : pixmap_(std::move(pixmap)) {}
    const QPixmap& Pixmap() const { return pixmap_; }

private:
    QPixmap pixmap_;
};

class QtWindowIcon final : public core::UiImage {
public:
    explicit QtWindowIcon(QIcon icon) : icon_(std::move(icon)) {}
    const QIcon& Icon() const { return icon_; }

private:
    QIcon icon_;
};

// GUI thread only (QPixmap); needs the QGuiApplication.
class QtImageLoader final : public core::IImageLoader {
public:
    std::shared_ptr<core::UiImage> LoadBitmap(const std::filesystem::path& file) override;
    std::shared_ptr<core::UiImage> LoadIcon(const std::filesystem::path& file) override;
    std::shared_ptr<core::UiImage> DefaultIcon() override;
};

// The pixmap of `image` when it is a decoded picture, else an empty one.
QPixmap PixmapOf(const core::UiImage* image);
// The icon of `image` when it is a decoded icon, else an empty one.
QIcon IconOf(const core::UiImage* image);

} // namespace bs::app
