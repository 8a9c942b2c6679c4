#include "appearance.hpp"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "branding/branding_font.hpp"

namespace bs::app {

bool ApplyAppearance() {
    // Fusion draws with the palette the platform reports, so it follows a light or dark system.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    const bool registered = branding::UseBrandingFont();
    QApplication::setFont(QFont(branding::BrandingFont::FamilyName()));
    return registered;
}

} // namespace bs::app
