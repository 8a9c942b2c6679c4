#pragma once
// What a scene does differently on each system: the program's file name, the private user
// folders of a run, its user-interface language, the common application-data folder and the
// separator of path lists.
#include <filesystem>
#include <string>

#include "e2e_process.hpp"

namespace bs::e2e {

// "bootstrapper" with the system's program suffix.
extern const char* const kBootstrapperFileName;
// Separates the folders of QT_PLUGIN_PATH.
extern const char kPathListSeparator;

// Points the user's folders (temporary, home, runtime) of a run at the folders below `root`.
void UsePrivateFolders(Environment& env, const std::filesystem::path& root);

// Why a run cannot be given the user-interface language of `locale` ("el_GR.UTF-8"; "C.UTF-8" is
// English) through UseLanguage (the skip message); empty when it can.
std::string WhyNoLanguage(const std::string& locale);

// The common application-data folder a run started with UsePrivateFolders(root) sees.
std::filesystem::path CommonAppDataFolder(const std::filesystem::path& root);

} // namespace bs::e2e
