/*
 * Gives each package test a scratch folder with a home folder inside it, and offers small helpers
 * to read, write and date files. SetUp makes the folder and points HOME into it, and TearDown
 * deletes it again. The helpers keep no state and work on any path.
 */
#include "test_support.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "test_os.hpp"

namespace bs::package::test {

void ScratchTest::SetUp() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process ids repeat quickly under Wine: a random part keeps each run's folders apart.
    root_ = bs::test::MakeUniqueFolder(std::filesystem::temp_directory_path(),
                                       "bs_package_" + std::to_string(bs::test::ProcessId()) + "_" +
                                           std::to_string(counter++) + "_" + info->name() + "_");
    std::filesystem::create_directories(root_ / "home");
    bs::test::SetEnv("HOME", (root_ / "home").string());
}

void ScratchTest::TearDown() {
    // The error code keeps a failed deletion from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(bs::test::LongForm(root_), ec);
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    // An output stream creates a missing file but not its missing folders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::int64_t MtimeSeconds(const std::filesystem::path& file) {
#ifdef _WIN32
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) {
        return -1;
    }
    // The file clock's epoch need not be 1970, so the time is converted to the system clock before
    // seconds are counted.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
#else
    // lstat gives the time of a symbolic link itself, not that of its target.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        return -1;
    }
    return st.st_mtim.tv_sec;
#endif
}

} // namespace bs::package::test
