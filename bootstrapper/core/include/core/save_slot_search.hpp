#pragma once
// The quick-load slot: the slot number of the newest save file in the game's save folder, or 0 when
// the game's separate autosave is newer than every numbered save. Reads only; keeps no state.
#include <string>

namespace bs::core {

class IMetadataHandler;

// What the search looks at; all of it comes from the metadata handler and its manifest.
struct SaveSlotQuery {
    std::string SaveFolder;
    std::string NameFormat;   // the fixed part of a save file's name, before the slot number
    std::string Extension;    // without the dot
    bool IsAutoSaveSlotSeparate = false;
    std::string AutoSaveFileName;
};

// The newest slot (0 or more), or -1 when there is nothing to load. Lists the files directly in
// the folder (no recursion) whose whole name is NameFormat, decimal digits, ".", Extension (exact,
// case-sensitive). Throws the file system's error for a missing or unreadable folder or file time,
// bs::ArgumentError for an empty folder path, bs::InvalidDataError for a slot beyond 32 bits.
int FindLatestSaveSlot(const SaveSlotQuery& query);

// The same, with the query taken from the handler (its save folder and save-file name parts, and
// the autosave settings of its manifest). May create the runtime's data folder (save base 1).
int FindLatestSaveSlot(const IMetadataHandler& metadata);

} // namespace bs::core
