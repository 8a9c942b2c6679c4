#pragma once
// The per-entry write with overwrite, shared by unpacking and update: refused kinds, what may
// stand at the target, then the new file or folder. Every write of the library
// goes through here after ResolveEntryTarget and CreateFolderBelow.
#include <functional>
#include <span>
#include <stop_token>

#include "entry_target.hpp"
#include "package/tar_reader.hpp"

namespace bs::package {

// Yields the entry's data chunk by chunk; an empty span at its end.
using DataPull = std::function<std::span<const std::byte>()>;
// Asked once the whole new file is written: false drops it and leaves the target as it was.
using KeepWritten = std::function<bool()>;

// Throws bs::CancelledError, the kind refusals ("Entry type '…' not supported for extraction.",
// the device and fifo messages), bs::NotFoundError("Could not find a part of the path '…'."),
// bs::IoError("Cannot create '…' because a file or directory with the same name already exists."),
// or the file-system error. A folder entry is created when missing and accepted when present.
// A file goes in place as platform::OutputFile does it (made at the target where nothing stands
// there, else beside it and renamed over it when complete), so a failed write leaves the target
// as it was and concurrent writers of one name never fail each other. Putting the file in place
// waits while this process still reads the old one for a comparison (name_gate.hpp).
void WriteEntry(const TarEntryHeader& header, const EntryTarget& target, const DataPull& data,
                const std::stop_token& token, const KeepWritten& keep = {});

} // namespace bs::package
