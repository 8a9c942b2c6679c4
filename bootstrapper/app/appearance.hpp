#pragma once
// The application's look: a style that follows the system's light or dark palette, and the
// branding font as the font of every window. GUI thread, after the QApplication exists and before
// any window shows.
namespace bs::app {

// Returns false when the branding font could not be registered (the system font is used then).
bool ApplyAppearance();

} // namespace bs::app
