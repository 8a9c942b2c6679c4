/*
 * Reads pictures with QImageReader and hands them out as UiImage pointers, which PixmapOf and
 * IconOf later turn back into Qt objects. LoadBitmap takes a file's first image, while the icon
 * paths collect every one. A file that does not decode becomes null, and the null becomes an empty
 * pixmap or icon.
 */
#include "qt_image_loader.hpp"

#include <QImageReader>
#include <QString>

namespace bs::app {
namespace {

QString ToQString(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()),
                             static_cast<qsizetype>(utf8.size()));
}

// Every image a file holds (an icon holds one per size); empty when none decodes.
QIcon ReadIcon(const QString& file) {
    QImageReader reader(file);
    QIcon icon;
    do {
        QImage image = reader.read();
        // A failure part way ends the loop but keeps the sizes already added; only a failure on
        // the first image leaves the icon null.
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    } while (reader.jumpToNextImage());
    return icon;
}

} // namespace

std::shared_ptr<core::UiImage> QtImageLoader::LoadBitmap(const std::filesystem::path& file) {
    QImageReader reader(ToQString(file));
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<QtBitmap>(QPixmap::fromImage(std::move(image)));
}

std::shared_ptr<core::UiImage> QtImageLoader::LoadIcon(const std::filesystem::path& file) {
    QIcon icon = ReadIcon(ToQString(file));
    if (icon.isNull())
        return nullptr;
    return std::make_shared<QtWindowIcon>(std::move(icon));
}

std::shared_ptr<core::UiImage> QtImageLoader::DefaultIcon() {
    // Unlike LoadIcon this never returns null: an unreadable resource gives an object holding an
    // empty icon.
    return std::make_shared<QtWindowIcon>(ReadIcon(QStringLiteral(":/assets/DefaultIcon.ico")));
}

QPixmap PixmapOf(const core::UiImage* image) {
    // The cast gives null both for a null `image` and for an icon.
    auto bitmap = dynamic_cast<const QtBitmap*>(image);
    return bitmap ? bitmap->Pixmap() : QPixmap();
}

QIcon IconOf(const core::UiImage* image) {
    auto icon = dynamic_cast<const QtWindowIcon*>(image);
    return icon ? icon->Icon() : QIcon();
}

} // namespace bs::app
