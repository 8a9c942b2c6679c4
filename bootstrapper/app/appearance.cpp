#include "appearance.hpp"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QtGlobal>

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

std::vector<std::string> QtCommandLine(const std::string& programName) {
    std::vector<std::string> line{programName};
#ifdef BOOTSTRAPPER_QT_PLATFORM
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) line.insert(line.end(), {"-platform", BOOTSTRAPPER_QT_PLATFORM});
#endif
    return line;
}

} // namespace bs::app
