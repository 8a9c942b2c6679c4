/*
 * Compares files on disk with the hashes recorded for them and condenses the outcome to one
 * status. Program files are looked up below the program folder, cache files below the cache's
 * GameData folder, and both go through CheckEntriesBelow, which works in parallel. The statuses
 * come back in the order of the entries, whatever order the files were hashed in, and
 * SummarizeFileStatuses picks the first problem.
 */
#include "core/file_verification.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>

#include "common/errors.hpp"
#include "core/utilities_metadata.hpp"
#include "core/utilities_paths.hpp"
#include "platform/input_file.hpp"
#include "platform/program_folder.hpp"
#include "utilities_parallel.hpp"

namespace bs::core {
namespace {

FileStatus CheckEntry(const std::shared_ptr<data::FileEntry>& entry, const std::string& baseFolder) {
    // An entry without a name is an error in the metadata and throws, rather than counting as a
    // missing file.
    if (!entry || !entry->FileName) {
        throw ArgumentError("Value cannot be null. (Parameter 'FileName')");
    }
    const std::string path = JoinPath({baseFolder, ToNativeSeparators(*entry->FileName)});
    if (!platform::FileExists(PathFromUtf8(path))) {
        return FileStatus::Missing;
    }
    return Utilities::CheckFile(path, entry->FileHash) ? FileStatus::Intact : FileStatus::Altered;
}

std::uint64_t SizeOnDisk(const std::shared_ptr<data::FileEntry>& entry, const std::string& baseFolder) {
    if (!entry || !entry->FileName) {
        return 0;
    }
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(PathFromUtf8(JoinPath({baseFolder, ToNativeSeparators(*entry->FileName)})), error);
    // On failure file_size returns the largest possible value, which would sort the entry first.
    // Zero is enough here, because the size affects only the order; CheckEntry reports the real
    // problem.
    return error ? 0 : size;
}

// The files are checked largest first: a large file met near the end would be hashed by one
// thread while the others have nothing left to do.
std::vector<FileStatus> CheckEntriesBelow(const data::RecordList<data::FileEntry>& entries,
                                          const std::string& baseFolder, std::stop_token stop) {
    std::vector<std::uint64_t> sizes(entries.size(), 0);
    // Each index writes only its own element, so no lock is needed.
    detail::ParallelForEachIndex(entries.size(), stop, [&](std::size_t i) { sizes[i] = SizeOnDisk(entries[i], baseFolder); });
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices, not entries: sizes 10, 300, 20 give the order 1, 2, 0. Equal sizes keep their
    // listed order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    std::vector<FileStatus> slots(entries.size(), FileStatus::Intact);
    detail::ParallelForEachIndex(entries.size(), std::move(stop), [&](std::size_t k) {
        // Stored under the entry's own index, not under k, which restores the listed order for the
        // caller.
        slots[order[k]] = CheckEntry(entries[order[k]], baseFolder);
    });
    return slots;
}

} // namespace

std::vector<FileStatus> CheckFileIntegrity(const data::RecordList<data::FileEntry>& entries,
                                           std::stop_token stop) {
    return CheckEntriesBelow(entries, platform::ProgramFolder(), std::move(stop));
}

std::vector<FileStatus> CheckFileIntegrity(const data::FileCatalog& catalog,
                                           const std::string& baseFolder, std::stop_token stop) {
    if (!catalog.Catalog) {
        throw ArgumentError("Value cannot be null. (Parameter 'source')");
    }
    return CheckEntriesBelow(*catalog.Catalog, baseFolder, std::move(stop));
}

// The first status that is not Intact wins, so Intact, Altered, Missing gives Altered. An empty
// list gives Intact.
FileStatus SummarizeFileStatuses(const std::vector<FileStatus>& statuses) {
    for (const FileStatus status : statuses) {
        if (status != FileStatus::Intact) {
            return status;
        }
    }
    return FileStatus::Intact;
}

FileStatus CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList, std::stop_token stop) {
    if (!binFileList) {
        throw ArgumentError("Value cannot be null. (Parameter 'source')");
    }
    return SummarizeFileStatuses(CheckFileIntegrity(*binFileList, std::move(stop)));
}

FileStatus CheckCacheIntegrity(const std::string& cacheFolder, std::stop_token stop) {
    const auto catalog = Utilities::LoadCatalogAsync(JoinPath({cacheFolder, "GameData", "FileCatalog.pmfc2"}));
    // An empty catalog would otherwise be summarized as Intact, although it proves nothing about
    // the cache; Altered makes the callers rebuild.
    if (!catalog->Catalog || catalog->Catalog->empty()) {
        return FileStatus::Altered;
    }
    return SummarizeFileStatuses(CheckFileIntegrity(*catalog, JoinPath({cacheFolder, "GameData"}), std::move(stop)));
}

} // namespace bs::core
