/*
 * Checks how files are compared with the hashes recorded for them, from one file up to a whole
 * cache. CheckFile compares a single hash, CheckFileIntegrity gives a status per catalog entry,
 * and SummarizeFileStatuses reduces these to one. CheckGameFiles and CheckCacheIntegrity deliver
 * such a single status for a list of files and for a cache folder with its encrypted catalog. The
 * fixtures write small files first and take the expected hashes from them, so a test makes a file
 * altered or missing by changing the disk or the entry.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/errors.hpp"
#include "core/file_verification.hpp"
#include "core/utilities_metadata.hpp"
#include "data/pellmoor_utilities.hpp"
#include "package/package_utilities.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "tools/metadata_writer.hpp"
#include "tools/package_writer.hpp"

namespace bs::core {
namespace {

using bs::test::WriteBytes;
namespace fs = std::filesystem;

// The hash of a file without content, in the lower-case form that CheckFile expects.
constexpr const char* kEmptyHash = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";

std::shared_ptr<data::FileEntry> Entry(const std::string& name, const std::string& hash) {
    return std::make_shared<data::FileEntry>(name, hash);
}

std::string HashOf(const fs::path& file) { return data::PellmoorUtilities::CalcHash(file); }

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class FileVerification : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        base_ = Root() / "base";
        WriteBytes(base_ / "intact.bin", "intact content");
        WriteBytes(base_ / "altered.bin", "altered content");
        WriteBytes(base_ / "data" / "sub" / "a.bin", "");
        intact_ = HashOf(base_ / "intact.bin");
    }

    data::FileCatalog Catalog(data::RecordList<data::FileEntry> entries) {
        data::FileCatalog catalog;
        *catalog.Catalog = std::move(entries);
        return catalog;
    }

    fs::path base_;
    std::string intact_;
};

// Upper case, a trailing space or no recorded hash make the file a mismatch, not an error. A file
// that does not exist throws here, whereas CheckFileIntegrity reports it as status 1.
TEST_F(FileVerification, CheckFileComparesTheHashTextExactly) {
    const std::string file = (base_ / "data" / "sub" / "a.bin").string();
    EXPECT_TRUE(Utilities::CheckFile(file, std::string(kEmptyHash)));
    EXPECT_FALSE(Utilities::CheckFile(file, Upper(kEmptyHash)));
    EXPECT_FALSE(Utilities::CheckFile(file, std::string(kEmptyHash) + " "));
    EXPECT_FALSE(Utilities::CheckFile(file, std::nullopt));
    EXPECT_THROW(Utilities::CheckFile((base_ / "none").string(), std::string(kEmptyHash)), NotFoundError);
}

// The statuses by the values the checks are described with: 0 intact, 1 missing, 2 altered.
std::vector<FileStatus> Statuses(std::initializer_list<int> values) {
    std::vector<FileStatus> statuses;
    for (const int value : values) statuses.push_back(static_cast<FileStatus>(value));
    return statuses;
}

// Turns a status into a number, so that a failed comparison prints something readable.
std::int32_t Value(FileStatus status) { return static_cast<std::int32_t>(status); }

// Both separators find the same file. A folder, a file name with a trailing slash and an empty
// name count as missing (1), since none of them names a file; the upper-case hash counts as
// altered (2).
TEST_F(FileVerification, StatusesStandAtTheirEntrysIndex) {
    const auto statuses = CheckFileIntegrity(
        Catalog({Entry("intact.bin", intact_), Entry("altered.bin", intact_), Entry("missing.bin", intact_),
                 Entry("data/sub/a.bin", kEmptyHash), Entry("data\\sub\\a.bin", kEmptyHash),
                 Entry("data", intact_), Entry("intact.bin/", intact_), Entry("", intact_),
                 Entry("intact.bin", Upper(intact_))}),
        base_.string());
    EXPECT_EQ(statuses, Statuses({0, 2, 1, 0, 0, 1, 1, 1, 2}));
}

// Position decides, not the size of the value: {0, 2, 1} gives 2 and {1, 2} gives 1. An empty list
// counts as intact.
TEST_F(FileVerification, EarliestFailingEntryDecides) {
    struct Case { std::vector<FileStatus> statuses; std::int32_t expected; };
    for (const auto& c : {Case{Statuses({}), 0}, Case{Statuses({0, 0}), 0}, Case{Statuses({0, 2, 1}), 2},
                          Case{Statuses({1, 2}), 1}, Case{Statuses({0, 0, 1}), 1}}) {
        EXPECT_EQ(Value(SummarizeFileStatuses(c.statuses)), c.expected);
    }
}

TEST_F(FileVerification, ManyEntriesKeepTheirOrder) {
    data::RecordList<data::FileEntry> entries;
    std::vector<FileStatus> expected;
    // Scales with the processor so that there are more entries than hardware threads, for example
    // 35 with four. The max is needed because hardware_concurrency may return 0.
    const std::size_t count = 8 * std::max(1u, std::thread::hardware_concurrency()) + 3;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "many/f" + std::to_string(i);
        // The remainder of i picks the state: 0 is written and listed with its own hash, 1 is not
        // written, 2 is written but listed with the hash of an empty file. The remainder thus
        // equals the expected status.
        if (i % 3 != 1) WriteBytes(base_ / name, "content " + std::to_string(i));
        const std::string hash = i % 3 == 0 ? HashOf(base_ / name) : std::string(kEmptyHash);
        entries.push_back(Entry(name, hash));
        expected.push_back(static_cast<FileStatus>(i % 3));
    }
    EXPECT_EQ(CheckFileIntegrity(Catalog(entries), base_.string()), expected);
}

// Root reads every file: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using FileVerificationUnprivileged = FileVerification;

// The missing entry comes first and would decide a summary, yet the unreadable one still ends the
// check with an exception. Unreadable is kept apart from altered.
TEST_F(FileVerificationUnprivileged, UnreadableFileFailsTheWholeCheck) {
    if (const auto why = bs::test::DenyReading(base_ / "altered.bin")) GTEST_SKIP() << *why;
    EXPECT_THROW(CheckFileIntegrity(Catalog({Entry("missing.bin", intact_), Entry("altered.bin", intact_)}),
                                    base_.string()),
                 AccessDeniedError);
    auto list = std::make_shared<data::RecordList<data::FileEntry>>();
    list->push_back(Entry((base_ / "altered.bin").string(), intact_));
    EXPECT_THROW(CheckGameFiles(list), AccessDeniedError);
}

// A name that is absent, or an entry that is null, is an error, unlike the empty name, which
// counts as missing.
TEST_F(FileVerification, EntryWithoutNameIsAnError) {
    EXPECT_THROW(CheckFileIntegrity(Catalog({Entry("intact.bin", intact_),
                                             std::make_shared<data::FileEntry>(std::nullopt, intact_)}),
                                    base_.string()),
                 ArgumentError);
    EXPECT_THROW(CheckFileIntegrity(Catalog({nullptr}), base_.string()), ArgumentError);
}

// The one listed file is intact, so without the stop request this call would succeed; a cancelled
// check must not return statuses.
TEST_F(FileVerification, StopBeforeStartIsACancellation) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(CheckFileIntegrity(Catalog({Entry("intact.bin", intact_)}), base_.string(), stop.get_token()),
                 CancelledError);
}

// Absolute names are used as they stand. The list grows between the checks: intact, altered,
// missing gives 2, and putting a relative name that does not exist at the front turns the answer
// into 1.
TEST_F(FileVerification, GameFilesResolveBelowTheProgramFolderOrStandAlone) {
    auto list = std::make_shared<data::RecordList<data::FileEntry>>();
    EXPECT_EQ(Value(CheckGameFiles(list)), 0);
    list->push_back(Entry((base_ / "intact.bin").string(), intact_));
    EXPECT_EQ(Value(CheckGameFiles(list)), 0);
    list->push_back(Entry((base_ / "altered.bin").string(), intact_));
    list->push_back(Entry((base_ / "missing.bin").string(), intact_));
    EXPECT_EQ(Value(CheckGameFiles(list)), 2);
    list->insert(list->begin(), Entry("no-such-program-file.bin", intact_));
    EXPECT_EQ(Value(CheckGameFiles(list)), 1);
    EXPECT_THROW(CheckGameFiles(nullptr), ArgumentError);
}

class CacheIntegrity : public FileVerification {
protected:
    // Writes the game files but no catalog, so each test decides which catalog is there; the test
    // for a missing one relies on this.
    void SetUp() override {
        FileVerification::SetUp();
        cache_ = Root() / "cache";
        WriteBytes(cache_ / "GameData" / "www" / "a.txt", "alpha");
        WriteBytes(cache_ / "GameData" / "b.txt", "beta");
    }
    void WriteCatalog(const std::string& json) {
        tools::WriteEncryptedCatalog(cache_ / "GameData" / "FileCatalog.pmfc2", json);
    }
    // The caller supplies the hash for a.txt, while b.txt gets its current one. The names are
    // relative to GameData, not to the cache folder.
    std::string Json(const std::string& aHash) {
        return R"({"catalog":[{"fileName":"www/a.txt","fileHash":")" + aHash +
               R"(","packageId":"base"},{"fileName":"b.txt","fileHash":")" +
               HashOf(cache_ / "GameData" / "b.txt") + R"("}]})";
    }
    fs::path cache_;
};

// The catalog is written once, before the file changes, so the later checks compare the new state
// of a.txt with its old hash.
TEST_F(CacheIntegrity, ChecksTheCatalogBelowGameData) {
    WriteCatalog(Json(HashOf(cache_ / "GameData" / "www" / "a.txt")));
    EXPECT_EQ(Value(CheckCacheIntegrity(cache_.string())), 0);
    WriteBytes(cache_ / "GameData" / "www" / "a.txt", "changed");
    EXPECT_EQ(Value(CheckCacheIntegrity(cache_.string())), 2);
    fs::remove(cache_ / "GameData" / "www" / "a.txt");
    EXPECT_EQ(Value(CheckCacheIntegrity(cache_.string())), 1);
}

// A catalog that lists nothing proves nothing about the cache, so it gives 2 here, although an
// empty list of statuses sums up to 0. Loading "null" still yields a catalog object with an empty
// list.
TEST_F(CacheIntegrity, EmptyOrNullCatalogCountsAsAltered) {
    for (const char* json : {"null", R"({"catalog":[]})", R"({"catalog":null})"}) {
        WriteCatalog(json);
        EXPECT_EQ(Value(CheckCacheIntegrity(cache_.string())), 2) << json;
    }
    WriteCatalog("null");
    const auto catalog = Utilities::LoadCatalogAsync((cache_ / "GameData" / "FileCatalog.pmfc2").string());
    ASSERT_TRUE(catalog && catalog->Catalog);
    EXPECT_TRUE(catalog->Catalog->empty());
}

TEST_F(CacheIntegrity, MissingOrBrokenCatalogIsAnError) {
    EXPECT_THROW(CheckCacheIntegrity(cache_.string()), NotFoundError);
    // Forty plain characters are not an encrypted catalog. The test asks for the common base Error
    // and leaves the exact type open.
    tools::WriteRawFile(cache_ / "GameData" / "FileCatalog.pmfc2", std::string(40, 'x'));
    EXPECT_THROW(CheckCacheIntegrity(cache_.string()), Error);
}

// The cache as the packages unpack it holds each name as the package spells it, so the catalog's
// names (listed as spelled) find their files: a letter written decomposed, as macOS writes
// accents, and the same letter precomposed are two files, in every header form.
TEST_F(CacheIntegrity, UnpackedNamesAreFoundAsTheCatalogSpellsThem) {
    // The first name holds a plain e followed by the combining accent U+0301 (CC 81), the second
    // the single letter U+00E9 (C3 A9). They look alike but differ in their bytes.
    const std::string decomposed = "Cafe\xCC\x81/menu.txt";
    const std::string composed = "Caf\xC3\xA9/menu.txt";
    // These copies lie outside the cache and serve to compute the hashes of the two contents. The
    // contents differ, so mixing up the two files would show as altered.
    WriteBytes(Root() / "decomposed", "decomposed");
    WriteBytes(Root() / "composed", "composed");
    const std::string json = R"({"catalog":[{"fileName":")" + decomposed + R"(","fileHash":")" +
                             HashOf(Root() / "decomposed") + R"("},{"fileName":")" + composed +
                             R"(","fileHash":")" + HashOf(Root() / "composed") + R"("}]})";
    for (const tools::TarFormat format : {tools::TarFormat::Pax, tools::TarFormat::Gnu, tools::TarFormat::Ustar}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Clears what the previous format unpacked; otherwise its files could satisfy the check
        // for a format that spells the names differently.
        fs::remove_all(cache_);
        tools::WritePackage({tools::FileEntry(decomposed, "decomposed"), tools::FileEntry(composed, "composed")},
                            Root() / "base.pkg", "", "", format);
        package::PackageUtilities::DecompressPackageToFolderAsync(Root() / "base.pkg", cache_ / "GameData", "", "");
        // The package does not contain the catalog and the clearing above removed the last one, so
        // it is written again for each format.
        WriteCatalog(json);
        EXPECT_EQ(Value(CheckCacheIntegrity(cache_.string())), 0);
    }
}

} // namespace
} // namespace bs::core
