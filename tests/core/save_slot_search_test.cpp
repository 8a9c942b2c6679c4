/*
 * Checks how the latest save slot is chosen from the files in a folder. The tests write small
 * files with controlled write times into a scratch folder, describe that folder in a query, and
 * compare the slot number that comes back. A positive result is the number in the winning file's
 * name, 0 stands for the separate auto save, and -1 means nothing qualified. Because the choice
 * rests on write times, each test sets them itself instead of relying on how fast files are
 * created. The last test passes a metadata handler in place of the query.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "common/errors.hpp"
#include "core/save_slot_search.hpp"
#include "scratch_environment.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"

namespace bs::core {
namespace {

using bs::test::WriteBytes;
namespace fs = std::filesystem;

// Sets the file's last-write time to a fixed point plus `seconds`.
void SetTime(const fs::path& path, int seconds) {
    // The base is static, so it is computed once and shared by every later call. With a fresh
    // clock reading per call, two files given the same `seconds` would get different times, and
    // the tie tests would break.
    static const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path, base + std::chrono::seconds(seconds));
}

class SaveSlotSearch : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        folder_ = Root() / "saves";
        fs::create_directories(folder_);
        query_.SaveFolder = folder_.string();
        query_.NameFormat = "file";
        query_.Extension = "sav";
        query_.AutoSaveFileName = "auto.sav";
    }

    // The time is set after the write, because writing would replace it with the current time. A
    // name may contain a subfolder, but that folder must already exist.
    void Save(const std::string& name, int time) {
        WriteBytes(folder_ / name, "save");
        SetTime(folder_ / name, time);
    }

    fs::path folder_;
    SaveSlotQuery query_;
};

// The older file has the higher number, so choosing by number would give 2 instead of 1.
TEST_F(SaveSlotSearch, NewestFileWinsWhateverItsNumber) {
    Save("file1.sav", 20);
    Save("file2.sav", 10);
    EXPECT_EQ(FindLatestSaveSlot(query_), 1);
}

// Compared as text, "9" and "10" would sort differently than as numbers, but the newer time
// decides here. The second half shows that 007 is read as 7.
TEST_F(SaveSlotSearch, NumbersAreReadAsDecimalWithLeadingZeros) {
    Save("file9.sav", 20);
    Save("file10.sav", 10);
    EXPECT_EQ(FindLatestSaveSlot(query_), 9);
    fs::remove(folder_ / "file9.sav");
    fs::remove(folder_ / "file10.sav");
    Save("file007.sav", 5);
    EXPECT_EQ(FindLatestSaveSlot(query_), 7);
}

TEST_F(SaveSlotSearch, NamesThatDoNotMatchWholeAreNoCandidates) {
    // Each name breaks the pattern in one place: no digits, extra text after the extension, a
    // prefix, a letter after the number, different case, no dot, or a minus sign.
    for (const char* name : {"file.sav", "file1.sav.bak", "file1.sav2", "xfile1.sav", "file1a.sav",
                             "File1.sav", "file1xsav", "file-1.sav"}) {
        Save(name, 30);
    }
    fs::create_directories(folder_ / "file5.sav");  // a folder is not listed
    fs::create_directories(folder_ / "sub");
    Save("sub/file3.sav", 40);  // no recursion
    EXPECT_EQ(FindLatestSaveSlot(query_), -1);
}

// The format and extension hold characters with a meaning in regular expressions. Read as a
// pattern, the dot would accept the X in "saveX(a)+3.s.v", and "(a)+" would accept the "aa" in
// "save.aa4.s.v".
TEST_F(SaveSlotSearch, SpecialCharactersMatchOnlyThemselves) {
    query_.NameFormat = "save.(a)+";
    query_.Extension = "s.v";
    Save("saveX(a)+3.s.v", 10);
    Save("save.(a)+4.sXv", 10);
    Save("save.aa4.s.v", 10);
    EXPECT_EQ(FindLatestSaveSlot(query_), -1);
    Save("save.(a)+5.s.v", 10);
    EXPECT_EQ(FindLatestSaveSlot(query_), 5);
}

struct AutoSaveCase {
    const char* name;
    bool separate;
    bool autoSavePresent;
    std::optional<int> candidateTime;  // no candidate when empty
    int autoSaveTime;
    int expected;
};

// Names the case in test names and failure messages.
void PrintTo(const AutoSaveCase& c, std::ostream* out) { *out << c.name; }

// Inherits the scratch folder and query from the fixture and adds the case parameter, so the table
// runs against the same setup as the plain tests.
class AutoSaveRule : public SaveSlotSearch, public ::testing::WithParamInterface<AutoSaveCase> {};

TEST_P(AutoSaveRule, DecidesBetweenCandidateAndAutoSave) {
    const AutoSaveCase& c = GetParam();
    query_.IsAutoSaveSlotSeparate = c.separate;
    if (c.candidateTime) {
        Save("file4.sav", *c.candidateTime);
    }
    if (c.autoSavePresent) {
        Save("auto.sav", c.autoSaveTime);
    }
    EXPECT_EQ(FindLatestSaveSlot(query_), c.expected);
}

// An expected 4 means file4.sav won, 0 the auto save, and -1 neither. The auto save must be
// separate and strictly newer to beat a candidate: 20 against 10 gives 0, while 15 against 15
// stays at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSaveRule,
    ::testing::Values(AutoSaveCase{"NoCandidateSeparateWithAutoSave", true, true, std::nullopt, 0, 0},
                      AutoSaveCase{"NoCandidateSeparateNoAutoSave", true, false, std::nullopt, 0, -1},
                      AutoSaveCase{"NoCandidateNotSeparate", false, true, std::nullopt, 0, -1},
                      AutoSaveCase{"NewerAutoSaveSeparate", true, true, 10, 20, 0},
                      AutoSaveCase{"NewerAutoSaveNotSeparate", false, true, 10, 20, 4},
                      AutoSaveCase{"OlderAutoSave", true, true, 20, 10, 4},
                      AutoSaveCase{"SameTime", true, true, 15, 15, 4},
                      AutoSaveCase{"CandidateWithoutAutoSave", true, false, 15, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveSlotSearch, AutoSaveFolderDoesNotCount) {
    query_.IsAutoSaveSlotSeparate = true;
    fs::create_directories(folder_ / "auto.sav");
    EXPECT_EQ(FindLatestSaveSlot(query_), -1);
}

// The order of a directory listing is unspecified, so the test reads the first entry itself and
// expects that file to win the tie.
TEST_F(SaveSlotSearch, EqualTimesKeepTheFirstListed) {
    Save("file1.sav", 10);
    Save("file2.sav", 10);
    std::string first;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        first = entry.path().filename().string();
        break;
    }
    EXPECT_EQ(FindLatestSaveSlot(query_), first == "file1.sav" ? 1 : 2);
}

TEST_F(SaveSlotSearch, FailuresReachTheCaller) {
    // 4294967296 is 2 to the power 32 and does not fit a 32-bit integer, so the search throws.
    // 2147483647, the largest such signed value, is still accepted below.
    Save("file4294967296.sav", 10);
    EXPECT_THROW(FindLatestSaveSlot(query_), InvalidDataError);
    fs::remove(folder_ / "file4294967296.sav");
    Save("file2147483647.sav", 10);
    EXPECT_EQ(FindLatestSaveSlot(query_), 2147483647);

    // A path that does not exist and a path that names a file give the same error, with the path
    // in the message. An empty folder name is a different error, checked after the loop.
    for (const fs::path& missing : {Root() / "missing", folder_ / "file2147483647.sav"}) {
        query_.SaveFolder = missing.string();
        EXPECT_THAT([&] { FindLatestSaveSlot(query_); },
                    ::testing::ThrowsMessage<NotFoundError>("Could not find a part of the path '" +
                                                            missing.string() + "'."));
    }
    query_.SaveFolder.clear();
    EXPECT_THROW(FindLatestSaveSlot(query_), ArgumentError);
}

TEST_F(SaveSlotSearch, TakesItsInputsFromTheMetadataHandler) {
    testing::FakeMetadataHandler metadata;
    metadata.saveFolder = folder_.string();
    metadata.manifest->PlayerServices->SaveFileNameFormat = "slot_";
    metadata.manifest->PlayerServices->SaveFileExtension = "rpgsave";
    metadata.manifest->PlayerServices->IsAutoSaveSlotSeparate = true;
    metadata.manifest->PlayerServices->AutoSaveFileName = "auto.rpgsave";
    Save("slot_3.rpgsave", 10);
    EXPECT_EQ(FindLatestSaveSlot(metadata), 3);
    // The auto save is newer, 20 against 10, and the manifest marks it as separate, so the result
    // changes from 3 to 0.
    Save("auto.rpgsave", 20);
    EXPECT_EQ(FindLatestSaveSlot(metadata), 0);
}

} // namespace
} // namespace bs::core
