/*
 * Lists the embedded font files and adds them to Qt's font database, both through static locals
 * that are filled on first use and kept.
 */
#include "branding/branding_font.hpp"

#include <QFontDatabase>
#include <QStringList>

namespace bs::branding {

const QStringList& BrandingFont::Files() {
    static const QStringList files = [] {
        QStringList list;
        for (const char* style : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold",
                                  "Bold", "ExtraBold", "Black"})
            list << QStringLiteral(":/fonts/Commissioner-%1.ttf").arg(QLatin1String(style));
        return list;
    }();
    return files;
}

bool BrandingFont::Register() {
    static const bool registered = [] {
        bool all = true;
        for (const QString& file : Files()) {
            const int id = QFontDatabase::addApplicationFont(file);
            // A failed file clears the result but does not stop the loop. The id test comes first,
            // so families are not looked up for -1.
            all = all && id >= 0 &&
                  QFontDatabase::applicationFontFamilies(id).contains(FamilyName());
        }
        return all;
    }();
    return registered;
}

} // namespace bs::branding
