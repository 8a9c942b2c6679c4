#pragma once
// The application's look: a style that follows the system's light or dark palette, and the
// branding font as the font of every window. GUI thread, after the QApplication exists and before
// any window shows.
#include <string>
#include <vector>

namespace bs::app {

// Returns false when the branding font could not be registered (the system font is used then).
bool ApplyAppearance();

// The command line the QApplication is made with: the program's name alone, so that no argument
// of the player's can change the toolkit; and, where the environment names no platform, the
// platform options of this build. Windows: the FreeType font engine, under which the branding
// font's nine weights form the one family "Commissioner" (the system's engine files every weight
// but the regular and bold ones under a family of its own). Thread-safe.
std::vector<std::string> QtCommandLine(const std::string& programName);

} // namespace bs::app
