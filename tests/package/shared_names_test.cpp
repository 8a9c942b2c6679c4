// Packages that share file names, unpacked or updated into one folder at the same time: every
// run succeeds and each shared file ends whole, holding exactly one package's content.
#include <gtest/gtest.h>

#include <functional>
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

constexpr int Packages = 5;
constexpr int SharedNames = 250;
constexpr int Rounds = 3;

// Package p writes every name with its own letter and its own length, so a file that mixes two
// packages or stops part way shows it.
std::string ContentOf(int package) { return std::string(700 + 333 * static_cast<std::size_t>(package), static_cast<char>('a' + package)); }

std::string NameOf(int i) { return "shared/" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat"; }

class SharedNamesTest : public test::PackageTest {
protected:
    void SetUp() override {
        for (int p = 0; p < Packages; ++p) {
            std::vector<tools::TarEntrySpec> entries;
            for (int i = 0; i < SharedNames; ++i) {
                entries.push_back(tools::FileEntry(NameOf(i), ContentOf(p)));
            }
            entries.push_back(tools::FileEntry("own" + std::to_string(p) + ".txt", "own"));
            tools::WritePackage(entries, PackageFile(p), p % 2 == 0 ? "" : "pw", "");
        }
    }
    fs::path PackageFile(int p) const { return Root() / ("p" + std::to_string(p) + ".bin"); }
    static std::string Password(int p) { return p % 2 == 0 ? "" : "pw"; }

    // Runs `body` for every package at once; returns the errors, one text per failed package.
    static std::vector<std::string> InParallel(const std::function<void(int)>& body) {
        std::vector<std::string> errors(Packages);
        std::vector<std::jthread> threads;
        for (int p = 0; p < Packages; ++p) {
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

    void ExpectEachFileFromOnePackage() {
        int mismatches = 0;
        for (int i = 0; i < SharedNames; ++i) {
            const std::string text = bs::test::ReadBytes(Dest() / NameOf(i));
            bool fromOne = false;
            for (int p = 0; p < Packages; ++p) {
                fromOne = fromOne || text == ContentOf(p);
            }
            mismatches += fromOne ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0);
        for (int p = 0; p < Packages; ++p) {
            EXPECT_EQ(bs::test::ReadBytes(Dest() / ("own" + std::to_string(p) + ".txt")), "own");
        }
        int strays = 0; // no temporary file is left behind
        for (const auto& item : fs::recursive_directory_iterator(Dest())) {
            strays += item.is_regular_file() && item.path().filename().string().starts_with(".") ? 1 : 0;
        }
        EXPECT_EQ(strays, 0);
    }
};

TEST_F(SharedNamesTest, ParallelInstallsNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        Install(); // over the previous round's files, as an install over an existing cache does
        ExpectEachFileFromOnePackage();
    }
}

TEST_F(SharedNamesTest, ParallelUpdatesNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < SharedNames; i += 3) { // some files differ from every package
            bs::test::WriteBytes(Dest() / NameOf(i), std::string(700, 'z'));
        }
        Update();
        ExpectEachFileFromOnePackage();
    }
}

TEST_F(SharedNamesTest, ParallelRebuildsNeverFailAndLeaveWholeFiles) {
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(Dest());
        Install();
        ExpectEachFileFromOnePackage();
    }
}

} // namespace
} // namespace bs::package
