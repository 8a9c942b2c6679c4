#pragma once
// Files the tests write and read back: bytes exactly as given, folders made as needed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bs::test {

// Writes `bytes` to `file`, making its missing folders and replacing what was there.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The whole content of `file`; throws std::runtime_error when it cannot be opened.
std::string ReadBytes(const std::filesystem::path& file);

// One entry of a tree: a name ending in "/" is a folder, any other a file holding `bytes`.
struct TreeEntry {
    std::string name;
    std::string bytes;
};
// Makes every entry below `root`, in order, with the folders on the way.
void MakeTree(const std::filesystem::path& root, const std::vector<TreeEntry>& entries);

} // namespace bs::test
