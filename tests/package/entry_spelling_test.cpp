// Entry names reach the file system as the archive spells them: a letter written decomposed
// ("e" + U+0301, as macOS writes accents) and the same letter precomposed (U+00E9) are two names,
// in every header form and whichever header the name comes from.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "common/text.hpp"
#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using tools::TarFormat;
using tools::TarWriter;

const std::string Decomposed = "e\xCC\x81"; // e + COMBINING ACUTE ACCENT
const std::string Composed = "\xC3\xA9";    // LATIN SMALL LETTER E WITH ACUTE

// Both forms as file names and as folder names, each with contents of its own.
const std::vector<std::pair<std::string, std::string>> BothForms = {
    {Decomposed + ".txt", "decomposed"},
    {Composed + ".txt", "composed"},
    {"Caf" + Decomposed + "/x", "folder decomposed"},
    {"Caf" + Composed + "/x", "folder composed"},
};

class EntrySpellingTest : public test::PackageTest {
protected:
    void WritePackage(const std::string& tar) { tools::WriteFile(Pkg(), tools::PackageBytes(tar, "", "")); }
    void Unpack(const std::string& tar) {
        WritePackage(tar);
        PackageUtilities::DecompressPackageToFolderAsync(Pkg(), Dest(), "", "");
    }
    std::string Read(const std::string& name) const { return ReadBytes(Dest() / PathFromUtf8(name)); }
    // The files below the destination, by their UTF-8 names.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(Dest())) {
            if (item.is_regular_file()) {
                names.insert(Utf8FromPath(item.path().lexically_relative(Dest()).generic_u8string()));
            }
        }
        return names;
    }
    void ExpectBothForms() const {
        std::set<std::string> expected;
        for (const auto& [name, data] : BothForms) {
            expected.insert(name);
            EXPECT_EQ(Read(name), data) << name;
        }
        EXPECT_EQ(Files(), expected);
    }
    static std::string BothFormsTar(TarFormat format) {
        TarWriter tar(format);
        for (const auto& [name, data] : BothForms) {
            tar.Add(tools::FileEntry(name, data));
        }
        return tar.End().Bytes();
    }
};

TEST_F(EntrySpellingTest, BothFormsOfALetterStayTwoFilesInEveryHeaderForm) {
    for (const TarFormat format : {TarFormat::Pax, TarFormat::Gnu, TarFormat::Ustar}) {
        SCOPED_TRACE(static_cast<int>(format));
        fs::remove_all(Dest());
        Unpack(BothFormsTar(format));
        ExpectBothForms();
    }
}

TEST_F(EntrySpellingTest, UpdateWritesBothFormsBesideEachOther) {
    for (const TarFormat format : {TarFormat::Pax, TarFormat::Gnu, TarFormat::Ustar}) {
        SCOPED_TRACE(static_cast<int>(format));
        fs::remove_all(Dest());
        // An older unpack left the precomposed names only, with other contents.
        bs::test::WriteBytes(Dest() / PathFromUtf8(Composed + ".txt"), "old");
        bs::test::WriteBytes(Dest() / PathFromUtf8("Caf" + Composed + "/x"), "old folder");
        WritePackage(BothFormsTar(format));
        PackageReader reader;
        reader.ArchivePath = Utf8FromPath(Pkg());
        reader.UpdateFromArchiveAsync(Dest());
        ExpectBothForms();
    }
}

// The headers of one entry and the name libarchive gives it: a PAX path overrides the entry's own
// header; of a GNU long name and a PAX path, the outer one wins; the last PAX header's records
// decide; GNU's real-name record overrides the path record.
TEST_F(EntrySpellingTest, TheNameComesFromTheHeaderLibarchiveTakesItFrom) {
    struct Case {
        const char* what;
        std::function<void(TarWriter&)> extensions;
        std::string headerName;
        std::string expected;
    };
    const auto pax = [](std::string records) { return [records](TarWriter& tar) { tar.AddRawPaxHeader(records); }; };
    const std::vector<Case> cases = {
        {"pax path over the header's name", pax(tools::PaxRecord("path", Decomposed + "-pax")), "header",
         Decomposed + "-pax"},
        {"long name outside the pax header",
         [&](TarWriter& tar) {
             tar.AddLongName(Decomposed + "-long");
             tar.AddRawPaxHeader(tools::PaxRecord("path", "pax"));
         },
         "header", Decomposed + "-long"},
        {"pax header outside the long name",
         [&](TarWriter& tar) {
             tar.AddRawPaxHeader(tools::PaxRecord("path", Decomposed + "-pax"));
             tar.AddLongName("long");
         },
         "header", Decomposed + "-pax"},
        {"last pax header without a path",
         [&](TarWriter& tar) {
             tar.AddRawPaxHeader(tools::PaxRecord("path", "pax"));
             tar.AddRawPaxHeader("");
         },
         Decomposed + "-header", Decomposed + "-header"},
        {"pax header without a path", pax(tools::PaxRecord("mtime", "1700000000")), Decomposed + "-header",
         Decomposed + "-header"},
        {"GNU real name over the path",
         pax(tools::PaxRecord("path", "pax") + tools::PaxRecord("GNU.sparse.name", Decomposed + "-real")), "header",
         Decomposed + "-real"},
        {"path cut at a NUL", pax(tools::PaxRecord("path", Decomposed + "-cut" + std::string(1, '\0') + "rest")),
         "header", Decomposed + "-cut"},
        {"the last of two path records",
         pax(tools::PaxRecord("path", "first") + tools::PaxRecord("path", Decomposed + "-second")), "header",
         Decomposed + "-second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Dest());
        TarWriter tar(TarFormat::Ustar);
        c.extensions(tar);
        tar.Add(tools::FileEntry(c.headerName, "data"));
        Unpack(tar.End().Bytes());
        EXPECT_EQ(Files(), std::set<std::string>{c.expected});
    }
}

// A header run that begins in one of the reader's blocks (1 MiB) and ends in a later one, at
// offsets around the boundary, and one run longer than a block (two global headers before it).
TEST_F(EntrySpellingTest, HeaderRunsAcrossBlocksKeepTheirSpelling) {
    constexpr std::size_t MiB = 1u << 20;
    const std::string big = tools::PaxRecord("comment", std::string(900 * 1024, 'c'));
    for (const std::size_t lead : {MiB - 2048, MiB - 1536, MiB - 1024, MiB - 512 - 4096}) {
        for (const bool longRun : {false, true}) {
            SCOPED_TRACE(std::to_string(lead) + (longRun ? " long run" : ""));
            fs::remove_all(Dest());
            TarWriter tar(TarFormat::Ustar);
            tar.Add(tools::FileEntry("lead", std::string(lead, 'l')));
            if (longRun) {
                tar.AddPaxGlobal({{"comment", std::string(900 * 1024, 'g')}});
                tar.AddPaxGlobal({{"comment", std::string(900 * 1024, 'h')}});
            }
            tar.AddRawPaxHeader(tools::PaxRecord("path", Decomposed + ".txt") + (longRun ? big : std::string()));
            tar.Add(tools::FileEntry("header", "crossing"));
            tar.Add(tools::FileEntry(Composed + ".txt", "composed"));
            Unpack(tar.End().Bytes());
            EXPECT_EQ(Read(Decomposed + ".txt"), "crossing");
            EXPECT_EQ(Read(Composed + ".txt"), "composed");
            EXPECT_EQ(Files().size(), 3u);
        }
    }
}

} // namespace
} // namespace bs::package
