#pragma once
// The branding font collection: nine weights of the family "Commissioner" (Latin, Greek and more),
// embedded in the program. Register it once, on the GUI thread, after the QGuiApplication exists
// and before any window shows.
#include <QString>
#include <QStringList>

namespace bs::branding {

class BrandingFont final {
public:
    // The family every window is set in.
    static QString FamilyName() { return QStringLiteral("Commissioner"); }

    // Adds the nine embedded files to the application's font database; later calls do nothing.
    // Returns true when every file was added and each carries the family name.
    static bool Register();

    // The resource paths of the nine files, lightest first.
    static const QStringList& Files();
};

// Registers the branding font collection with the application (BrandingFont::Register).
inline bool UseBrandingFont() { return BrandingFont::Register(); }

} // namespace bs::branding
