#pragma once
// Checks files on disk against lists of expected hashes. Entries are hashed in parallel, at most
// one per logical processor at a time; each call holds nothing afterwards and may run beside
// other calls. Paths are UTF-8.
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "data/catalog.hpp"
#include "data/manifest.hpp"

namespace bs::core {

// Status of one entry, or the summary of a check: intact, missing (no regular file at its path),
// altered. The values are those the checks are described with.
enum class FileStatus : std::int32_t { Intact = 0, Missing = 1, Altered = 2 };

// One status per entry, element i for entry i, entries resolved below the program folder.
// Indexes are handed out in ascending order; the loop stops handing out on the first error or on
// `stop`. Throws the first error of an entry (a file that exists but cannot be hashed, an entry
// without a file name) after the entries in progress have ended; bs::CancelledError on `stop`.
std::vector<FileStatus> CheckFileIntegrity(const data::RecordList<data::FileEntry>& entries,
                                           std::stop_token stop = {});

// The same over the catalog's entries, resolved below `baseFolder`.
std::vector<FileStatus> CheckFileIntegrity(const data::FileCatalog& catalog,
                                           const std::string& baseFolder, std::stop_token stop = {});

// Intact when every status is, else the first status (in index order) that is not.
FileStatus SummarizeFileStatuses(const std::vector<FileStatus>& statuses);

// The summary of the list form over the manifest's program-file list. Errors as above.
FileStatus CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList, std::stop_token stop = {});

// Loads `cacheFolder`/GameData/FileCatalog.pmfc2 and checks its entries below
// `cacheFolder`/GameData: Altered at once for a catalog without entries, else the summary. The
// catalog reader's errors propagate; no file is checked then.
FileStatus CheckCacheIntegrity(const std::string& cacheFolder, std::stop_token stop = {});

} // namespace bs::core
