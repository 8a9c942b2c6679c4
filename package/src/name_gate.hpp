#pragma once
// Keeps the replacement of a file by this process from meeting a read of the same name by this
// process. Windows refuses to rename a file over one that is open (Wine whatever the share mode,
// Windows itself without POSIX rename semantics), and packages that share a name are updated at
// the same time: one update's commit must wait while another still compares or hashes the old
// file, for as long as that takes. Readers of one name share it; a replacement has it alone.
// Holds of one name never nest in one thread; a reader never waits for a replacement while it
// holds another name, so no wait can close a circle. Safe from any thread.
#include <filesystem>

namespace bs::package {

class NameHold final {
public:
    enum class Use { Read, Replace };
    // Waits until `path` may be used so (no replacement of it runs; for Replace, no read either).
    NameHold(std::filesystem::path path, Use use);
    ~NameHold();
    NameHold(const NameHold&) = delete;
    NameHold& operator=(const NameHold&) = delete;

private:
    std::filesystem::path path_;
    Use use_;
};

} // namespace bs::package
