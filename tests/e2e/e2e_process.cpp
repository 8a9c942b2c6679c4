/*
 * Reads a child's output file afresh on each call, so a running child's partial output is visible.
 */
#include "e2e_process.hpp"

#include <fstream>
#include <sstream>

namespace bs::e2e {

std::string ChildProcess::Output() const { return ReadText(outputFile_); }

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace bs::e2e
