// Packages that share file names, unpacked or updated into one folder at the same time: every
// run succeeds and each shared file ends whole, holding exactly one package's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// Package p writes every shared name with its own letter, Length + p * Step bytes long, so a
// file that mixes two packages or stops part way shows it. With Step 0 every package has the
// length of the file found on disk, so every update compares it byte by byte at the same time.
struct SharedCase {
    const char* Title;
    int Packages;
    int SharedNames;
    std::int64_t Length;
    std::int64_t Step;
    int UpdateRounds; // installs and rebuilds take three rounds
};

void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.Title; }

// The thread sanitizer runs every byte many times slower; its build looks for races between the
// threads, not for the content race, so its entries are a sixteenth of these sizes.
#if defined(__SANITIZE_THREAD__)
constexpr std::int64_t MiB = 1024 * 1024 / 16;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr std::int64_t MiB = 1024 * 1024 / 16;
#else
constexpr std::int64_t MiB = 1024 * 1024;
#endif
#else
constexpr std::int64_t MiB = 1024 * 1024;
#endif
constexpr int InstallRounds = 3;

const SharedCase Cases[] = {
    {"SmallFilesOfOtherLengths", 5, 250, 700, 333, 3},
    {"SmallFilesOfOneLength", 5, 250, 700, 0, 3},
    // One large name: the first package compares the whole file on disk while the second writes
    // its own entry and renames it over that name, again and again; that entry is as long as the
    // file, longer, or shorter.
    {"LargeFileOfOneLength", 2, 1, 64 * MiB, 0, 12},
    {"LargeFileTheOtherLonger", 2, 1, 64 * MiB, 6 * MiB, 12},
    {"LargeFileTheOtherShorter", 2, 1, 70 * MiB, -6 * MiB, 12},
    // The second package's small entry is written at once, and is put in place while the first
    // package still compares and copies the large file that stood there.
    {"LargeFileTheOtherSmall", 2, 1, 64 * MiB, 4 * 1024 - 64 * MiB, 12},
};

std::string NameOf(int i) { return "shared/" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat"; }

class SharedNamesTest : public test::PackageTest, public ::testing::WithParamInterface<SharedCase> {
protected:
    void SetUp() override {
        test::PackageTest::SetUp();
        for (int p = 0; p < Case().Packages; ++p) {
            contents_.push_back(std::string(static_cast<std::size_t>(Case().Length + Case().Step * p),
                                            static_cast<char>('a' + p)));
            std::vector<tools::TarEntrySpec> entries;
            for (int i = 0; i < Case().SharedNames; ++i) {
                entries.push_back(tools::FileEntry(NameOf(i), contents_.back()));
            }
            entries.push_back(tools::FileEntry("own" + std::to_string(p) + ".txt", "own"));
            tools::WritePackage(entries, PackageFile(p), Password(p), "");
        }
    }
    static const SharedCase& Case() { return GetParam(); }
    fs::path PackageFile(int p) const { return Root() / ("p" + std::to_string(p) + ".bin"); }
    static std::string Password(int p) { return p % 2 == 0 ? "" : "pw"; }

    // Runs `body` for every package at once; returns the errors, one text per failed package.
    static std::vector<std::string> InParallel(const std::function<void(int)>& body) {
        std::vector<std::string> errors(static_cast<std::size_t>(Case().Packages));
        std::vector<std::jthread> threads;
        for (int p = 0; p < Case().Packages; ++p) {
            threads.emplace_back([&, p] {
                try {
                    body(p);
                } catch (const std::exception& e) {
                    errors[static_cast<std::size_t>(p)] = e.what();
                }
            });
        }
        threads.clear();
        std::erase(errors, std::string());
        return errors;
    }

    void Install() {
        const auto errors = InParallel([this](int p) {
            PackageUtilities::DecompressPackageToFolderAsync(PackageFile(p), Dest(), Password(p), "");
        });
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    void Update() {
        const auto errors = InParallel([this](int p) {
            PackageReader reader;
            reader.ArchivePassword = Password(p);
            reader.ArchivePath = PackageFile(p).string();
            reader.UpdateFromArchiveAsync(Dest());
        });
        ASSERT_TRUE(errors.empty()) << errors.front();
    }

    // Every third shared name (the first among them) gets the first package's content with its
    // last byte changed: that package finds the difference only at the very end.
    void SpoilSomeFiles() {
        std::string spoiled = contents_.front();
        spoiled.back() = 'z';
        for (int i = 0; i < Case().SharedNames; i += 3) {
            bs::test::WriteBytes(Dest() / NameOf(i), spoiled);
        }
    }

    void ExpectEachFileFromOnePackage() {
        int mismatches = 0;
        for (int i = 0; i < Case().SharedNames; ++i) {
            const std::string text = bs::test::ReadBytes(Dest() / NameOf(i));
            mismatches += std::find(contents_.begin(), contents_.end(), text) == contents_.end() ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0);
        for (int p = 0; p < Case().Packages; ++p) {
            EXPECT_EQ(bs::test::ReadBytes(Dest() / ("own" + std::to_string(p) + ".txt")), "own");
        }
        int strays = 0; // no temporary file is left behind
        for (const auto& item : fs::recursive_directory_iterator(Dest())) {
            strays += item.is_regular_file() && item.path().filename().string().starts_with(".") ? 1 : 0;
        }
        EXPECT_EQ(strays, 0);
    }

private:
    std::vector<std::string> contents_;
};

TEST_P(SharedNamesTest, ParallelInstallsNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < InstallRounds && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        // over the previous round's files, as an install over an existing cache does
        ASSERT_NO_FATAL_FAILURE(Install());
        ExpectEachFileFromOnePackage();
    }
}

TEST_P(SharedNamesTest, ParallelUpdatesNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < Case().UpdateRounds && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        SpoilSomeFiles();
        ASSERT_NO_FATAL_FAILURE(Update());
        ExpectEachFileFromOnePackage();
    }
}

TEST_P(SharedNamesTest, ParallelRebuildsNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < InstallRounds && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(Dest());
        ASSERT_NO_FATAL_FAILURE(Install());
        ExpectEachFileFromOnePackage();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedNamesTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SharedCase>& info) { return std::string(info.param.Title); });

} // namespace
} // namespace bs::package
