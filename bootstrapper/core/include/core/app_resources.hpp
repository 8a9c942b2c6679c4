#pragma once
// The localized message table: every text the player sees, in English (the neutral table and the
// fallback of every language) and Greek. Lookups follow the UI language at the moment of the call
// and are safe from any thread; the table is never written.
#include <string>
#include <string_view>
#include <vector>

namespace bs::core {

// Looks a key up in the table chosen by a culture name and its parents ("el-GR", then "el").
// Immutable after construction.
class ResourceManager final {
public:
    explicit ResourceManager(std::string baseName);

    const std::string& BaseName() const noexcept { return baseName_; }
    // The text of `key` for `culture` (a name such as "el-GR", "el_GR.UTF-8" or "en"): the Greek
    // text when the culture chain contains "el", else the English one. Empty for an unknown key.
    std::string GetString(std::string_view key, std::string_view culture) const;

private:
    std::string baseName_;
};

// The table's accessors, one per key the program reads; each returns the stored text with its
// "{0}"/"{1}" placeholders untouched, in the current UI language.
class AppResources final {
public:
    // The one lookup object, made on first use and kept for the run.
    static const core::ResourceManager& ResourceManager();

    static std::string AccessDeniedErrorString();
    static std::string AppAlreadyRunning();
    static std::string AppTitleString();
    static std::string CheckUpdatesString();
    static std::string CorruptFileString();
    static std::string DriveNotFound();
    static std::string ErrorTitleString();
    static std::string WendlockMissingString();
    static std::string InitString();
    static std::string LoadDataString();
    static std::string ManifestMissingString();
    static std::string ManifestVersionMismatchString();
    static std::string MissingFileString();
    static std::string NotEnoughSpaceErrorString();
    static std::string RebuildCacheString();
};

// Fills composite placeholders: "{0}" takes args[0], "{1}" args[1], and so on; "{{" and "}}" stand
// for single braces. Throws bs::ArgumentError for a placeholder without an argument or a stray brace.
std::string FormatResource(std::string_view text, const std::vector<std::string>& args);

} // namespace bs::core
