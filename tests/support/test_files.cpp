/*
 * Writes and reads whole files in binary mode and builds trees from lists, with MakeTree handing
 * each file entry to WriteBytes.
 */
#include "test_files.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bs::test {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, std::string_view bytes) {
    // A bare file name has an empty parent, which cannot be created.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, and flushing brings out errors still held
    // in the buffer, so one check covers all three.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MakeTree(const fs::path& root, const std::vector<TreeEntry>& entries) {
    for (const TreeEntry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') fs::create_directories(root / entry.name);
        else WriteBytes(root / entry.name, entry.bytes);
    }
}

} // namespace bs::test
