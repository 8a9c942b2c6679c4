/*
 * Finds the slot of the save written last. It scans the save folder for names made of the name
 * format, a number, a dot and the extension, keeps the entry with the latest write time and, if
 * asked, weighs it against a separate auto-save file. The result is the number from the file name,
 * 0 when the auto-save wins, or -1 when there is no save. The metadata overload only fills the
 * query and passes it on.
 */
#include "core/save_slot_search.hpp"

#include <charconv>
#include <filesystem>
#include <optional>
#include <regex>
#include <vector>

#include "common/errors.hpp"
#include "core/metadata_handler.hpp"
#include "core/utilities_paths.hpp"
#include "platform/os_error.hpp"
#include "utilities_require.hpp"

namespace bs::core {
namespace fs = std::filesystem;
namespace {

// Puts a backslash before each character that is special in a regular expression, so manifest text
// matches literally: "a.b" becomes "a\.b".
std::string EscapeForRegex(std::string_view text) {
    static constexpr std::string_view kSpecial = R"(\^$.|?*+()[]{})";
    std::string out;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Accepts the digits only if all of them fit into an int: "007" gives 7 and "2147483647" passes,
// while "2147483648" throws.
int ParseSlot(const std::string& digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        throw InvalidDataError("Value was either too large or too small for an Int32.");
    }
    return value;
}

// The listing of the save folder; a folder that is missing or cannot be listed fails with the
// platform's error for that folder, whether opening or reading it fails.
fs::directory_iterator ListFolder(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) platform::ThrowOsError(error, "List folder", folder);
    return listing;
}

// A failed increment turns the iterator into the end iterator. Without this check the loop would
// stop early and treat a partial listing as complete.
void NextEntry(fs::directory_iterator& listing, const fs::path& folder) {
    std::error_code error;
    listing.increment(error);
    if (error) platform::ThrowOsError(error, "List folder", folder);
}

fs::file_time_type LastWriteTime(const fs::path& file) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error) platform::ThrowOsError(error, "Read the time of", file, platform::PathRole::File);
    return time;
}

struct SaveCandidate {
    fs::file_time_type LastWrite;
    int SaveNumber = 0;
};

// No value means there is no such regular file; failing to read the time of an existing one
// throws.
std::optional<fs::file_time_type> AutoSaveTime(const SaveSlotQuery& query) {
    const fs::path path = PathFromUtf8(JoinPath({query.SaveFolder, query.AutoSaveFileName}));
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return LastWriteTime(path);
}

} // namespace

int FindLatestSaveSlot(const SaveSlotQuery& query) {
    // The dot before the extension is added here, so Extension must come without it. "file" and
    // "sav" give ^file(\d+)\.sav$, which takes 12 from "file12.sav" and rejects "file.sav".
    const std::regex pattern("^" + EscapeForRegex(query.NameFormat) + R"((\d+)\.)" +
                             EscapeForRegex(query.Extension) + "$");
    if (query.SaveFolder.empty()) {
        throw ArgumentError("The value cannot be an empty string. (Parameter 'path')");
    }
    std::optional<SaveCandidate> newest;
    const fs::path folder = PathFromUtf8(query.SaveFolder);
    for (fs::directory_iterator listing = ListFolder(folder), end; listing != end; NextEntry(listing, folder)) {
        const fs::directory_entry& entry = *listing;
        std::error_code error;
        if (!entry.is_regular_file(error)) {
            continue;  // a folder, or an entry gone since the listing
        }
        const std::string name = Utf8FromPath(entry.path().filename());
        std::smatch match;
        if (!std::regex_match(name, match, pattern)) {
            continue;
        }
        // Runs for every matching file, so a number too large for an int ends the whole search,
        // even if that file is an old one.
        const SaveCandidate candidate{LastWriteTime(entry.path()), ParseSlot(match[1].str())};
        // The strict comparison keeps the entry listed first when two times are equal.
        if (!newest || candidate.LastWrite > newest->LastWrite) {
            newest = candidate;
        }
    }
    if (!query.IsAutoSaveSlotSeparate) {
        return newest ? newest->SaveNumber : -1;
    }
    const auto autoSave = AutoSaveTime(query);
    if (!newest) {
        return autoSave ? 0 : -1;
    }
    // The auto-save must be strictly newer. With slot 3 written at time 100, an auto-save at 105
    // gives 0, and one at 100 gives 3.
    return autoSave && newest->LastWrite < *autoSave ? 0 : newest->SaveNumber;
}

int FindLatestSaveSlot(const IMetadataHandler& metadata) {
    const auto parts = metadata.GetSaveFileNameParts();
    // Holding the manifest in a local keeps it alive while services refers into it.
    const auto manifest = metadata.Manifest();
    const auto& services = detail::Require(manifest->PlayerServices, "player service settings");
    SaveSlotQuery query;
    query.NameFormat = parts[0];
    query.Extension = parts[1];
    query.SaveFolder = metadata.GetSaveFolder();
    query.IsAutoSaveSlotSeparate = services.IsAutoSaveSlotSeparate;
    query.AutoSaveFileName = detail::TextOrEmpty(services.AutoSaveFileName);
    return FindLatestSaveSlot(query);
}

} // namespace bs::core
