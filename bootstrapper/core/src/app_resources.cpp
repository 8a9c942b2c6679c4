/*
 * Finds a message text by key and UI language, and fills in its numbered placeholders. Each
 * accessor hands its own name as the key to Lookup, which asks one shared manager for the text
 * under the current UI culture; the manager reads the compiled-in table and picks the Greek or the
 * English column. Texts come back with placeholders such as {0} still in them, so a caller with
 * arguments must pass the result through FormatResource.
 */
#include "core/app_resources.hpp"

#include <algorithm>
#include <cctype>

#include "app_resources_table.hpp"
#include "common/errors.hpp"
#include "platform/ui_language.hpp"

namespace bs::core {
namespace {

ArgumentError BadFormat() { return ArgumentError("Input string was not in a correct format."); }

// Turns "el_GR.UTF-8@euro" or "el-GR" into "el-gr": no encoding, no modifier, "-" between parts.
std::string NormalizeCulture(std::string_view culture) {
    // With neither mark present, end is npos and substr takes the whole name.
    const auto end = culture.find_first_of(".@");
    std::string name(culture.substr(0, end));
    for (char& c : name) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// True when "el" stands in the chain from the culture to its parents.
bool IsGreekChain(std::string_view culture) {
    std::string name = NormalizeCulture(culture);
    // Cuts one part off the end per round: "el-gr" fails, becomes "el" and matches. Whole names
    // are compared, so "ell" does not match and ends as an empty name.
    while (!name.empty()) {
        if (name == "el") {
            return true;
        }
        const auto dash = name.rfind('-');
        name.resize(dash == std::string::npos ? 0 : dash);
    }
    return false;
}

std::string Lookup(std::string_view key) {
    return AppResources::ResourceManager().GetString(key, platform::UiCultureName());
}

} // namespace

ResourceManager::ResourceManager(std::string baseName) : baseName_(std::move(baseName)) {}

std::string ResourceManager::GetString(std::string_view key, std::string_view culture) const {
    const auto row = std::find_if(detail::kAppResources.begin(), detail::kAppResources.end(),
                                  [key](const detail::ResourceRow& r) { return r.key == key; });
    // An unknown key yields an empty string, not an error.
    if (row == detail::kAppResources.end()) {
        return {};
    }
    return std::string(IsGreekChain(culture) ? row->greek : row->english);
}

const core::ResourceManager& AppResources::ResourceManager() {
    static const core::ResourceManager manager("Corvane.Wendlock.Properties.AppResources");
    return manager;
}

std::string AppResources::AccessDeniedErrorString() { return Lookup("AccessDeniedErrorString"); }
std::string AppResources::AppAlreadyRunning() { return Lookup("AppAlreadyRunning"); }
std::string AppResources::AppTitleString() { return Lookup("AppTitleString"); }
std::string AppResources::CheckUpdatesString() { return Lookup("CheckUpdatesString"); }
std::string AppResources::CorruptFileString() { return Lookup("CorruptFileString"); }
std::string AppResources::DriveNotFound() { return Lookup("DriveNotFound"); }
std::string AppResources::ErrorTitleString() { return Lookup("ErrorTitleString"); }
std::string AppResources::WendlockMissingString() { return Lookup("WendlockMissingString"); }
std::string AppResources::InitString() { return Lookup("InitString"); }
std::string AppResources::LoadDataString() { return Lookup("LoadDataString"); }
std::string AppResources::ManifestMissingString() { return Lookup("ManifestMissingString"); }
std::string AppResources::ManifestVersionMismatchString() {
    return Lookup("ManifestVersionMismatchString");
}
std::string AppResources::MissingFileString() { return Lookup("MissingFileString"); }
std::string AppResources::NotEnoughSpaceErrorString() { return Lookup("NotEnoughSpaceErrorString"); }
std::string AppResources::RebuildCacheString() { return Lookup("RebuildCacheString"); }

// Replaces {n} with args[n]: "Drive {0} not found." with {"D:"} gives "Drive D: not found."
// Doubled braces stand for one literal brace, so "{{0}}" gives "{0}". Throws ArgumentError on a
// malformed placeholder or an index without an argument.
std::string FormatResource(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '}') {
            throw BadFormat();
        }
        if (c != '{') {
            out += c;
            continue;
        }
        // An unclosed brace gives an empty digits view, which the next test rejects.
        const auto close = text.find('}', i);
        const auto digits = text.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                           [](char d) { return d >= '0' && d <= '9'; })) {
            throw BadFormat();
        }
        // More than six digits are mapped straight to an out-of-range index, so stoul never sees a
        // number it cannot hold.
        const auto index = digits.size() > 6 ? args.size() : std::stoul(std::string(digits));
        if (index >= args.size()) {
            throw ArgumentError("Index (zero based) must be greater than or equal to zero and "
                                "less than the size of the argument list.");
        }
        out += args[index];
        // Continues after the closing brace; the inserted argument is not scanned, so braces in a
        // folder name stay as they are.
        i = close;
    }
    return out;
}

} // namespace bs::core
