/*
 * Feeds short JSON texts to the manifest, file list and version list serializers and checks the
 * records that come back. The cases keep three outcomes apart: an absent key gives the default of
 * the record's type, a null leaves the value missing, and a real value is stored. Others pin down
 * key matching, duplicates, integer limits, nesting and cancellation. Each test builds its own
 * document and record, so their order does not matter.
 */
#include "data/serializers.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace bs::data {
namespace {

// The result is a null pointer when the document is null, so check it before use wherever a record
// is not certain.
std::shared_ptr<QuenmarkManifest> Manifest(std::string_view json) { return ManifestSerializer::Default().Read(json); }

TEST(JsonRead, EmptyObjectGivesDefaults) {
    auto m = Manifest("{}");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ManifestVersion, 0);
    ASSERT_TRUE(m->Config);
    EXPECT_TRUE(m->Config->UseTemporaryCache);
    ASSERT_TRUE(m->BinFileList);
    EXPECT_TRUE(m->BinFileList->empty());
    // One text covers all six members of BootConfig. Missing and empty texts print alike, so this
    // comparison does not tell them apart.
    EXPECT_EQ(m->BootInfo->ToString(), BootConfig().ToString());
}

TEST(JsonRead, FullManifest) {
    auto m = Manifest(R"({"manifestVersion":8,"gameVersion":"1.2","friendlyGameVersion":"One",
        "requiredSpaceMB":5000000000,
        "bootInfo":{"exeLocation":"bin/Game","useBaseFolderForSaves":true,"extraArgs":"-x","gameName":"G",
                    "wendlockLocation":"w","nwjsFolderId":"nw"},
        "config":{"quenmarkPassword":"pw","packageIv":"iv","useTemporaryCache":false,"cacheFolderPath":"c/d",
                  "strictCacheIntegrity":true},
        "packageList":{"baseContent":[{"packageId":"base","packageLocation":"data/base.pak","packageVersion":3}],
                       "extraContent":[],"isZPWEncrypted":true},
        "binFileList":[{"fileName":"a.exe","fileHash":"00","packageId":"p"}],
        "playerServices":{"allowQuickLoad":true,"saveFolderLocationBase":2,"userFolderRelativeLocation":"u",
                          "saveFolderRelativeLocation":"s","saveStorageFolderLocation":"t",
                          "saveFileNameFormat":"file","saveFileExtension":"rpgsave",
                          "isAutoSaveSlotSeparate":true,"autoSaveFileName":"auto"}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ManifestVersion, 8);
    // 5000000000 is above 2147483647, so it survives only when read as a 64-bit number.
    EXPECT_EQ(m->RequiredSpaceMB, 5000000000LL);
    EXPECT_EQ(m->FriendlyGameVersion, "One");
    EXPECT_EQ(m->BootInfo->ExeLocation, "bin/Game");
    EXPECT_TRUE(m->BootInfo->UseBaseFolderForSaves);
    EXPECT_EQ(m->BootInfo->NwjsFolderId, "nw");
    EXPECT_EQ(m->Config->QuenmarkPassword, "pw");
    EXPECT_FALSE(m->Config->UseTemporaryCache);
    EXPECT_TRUE(m->Config->StrictCacheIntegrity);
    ASSERT_EQ(m->PackageList->BaseContent->size(), 1u);
    // Both sides are records, not pointers, so this compares members; two shared pointers would
    // compare by address.
    EXPECT_EQ(*m->PackageList->BaseContent->at(0), Package("base", "data/base.pak", 3));
    EXPECT_TRUE(m->PackageList->IsZPWEncrypted);
    ASSERT_EQ(m->BinFileList->size(), 1u);
    EXPECT_EQ(*m->BinFileList->at(0), FileEntry("a.exe", "00", "p"));
    EXPECT_EQ(m->PlayerServices->SaveFolderLocationBase, 2);
    EXPECT_EQ(m->PlayerServices->AutoSaveFileName, "auto");
    EXPECT_TRUE(m->PlayerServices->IsAutoSaveSlotSeparate);
}

// One key differs only in the case of its first letter, and the exact spelling occurs only inside
// values of unknown keys. The version stays 0 only if skipping such a key consumes its whole
// value, nested arrays and objects included. gameVersion comes last to show that reading resumes
// at the right place.
TEST(JsonRead, KeysAreCaseSensitiveAndUnknownKeysSkippedWhole) {
    auto m = Manifest(R"({"ManifestVersion":8,"extra":{"a":[1,{"b":[[],{}]},null,"x"],"manifestVersion":9},
                          "more":[{"manifestVersion":7}],"gameVersion":"v"})");
    EXPECT_EQ(m->ManifestVersion, 0);
    EXPECT_EQ(m->GameVersion, "v");
}

TEST(JsonRead, LastDuplicateWins) {
    EXPECT_EQ(Manifest(R"({"manifestVersion":8,"manifestVersion":7})")->ManifestVersion, 7);
    // A repeated list key replaces the earlier list rather than adding to it: one entry followed
    // by an empty array leaves no entries.
    auto m = Manifest(R"({"binFileList":[{"fileName":"a"}],"binFileList":[]})");
    EXPECT_TRUE(m->BinFileList->empty());
    auto c = FileListSerializer::Default().Read(R"({"catalog":[{"fileName":"a","fileName":"b"}]})");
    EXPECT_EQ(c->Catalog->at(0)->FileName, "b");
}

// An explicit null overrides the default, for texts, records and lists alike. A null inside a list
// keeps its slot, so the size is 1. extraContent is absent rather than null, so it still gets its
// list.
TEST(JsonRead, NullsLeaveValuesMissing) {
    auto m = Manifest(R"({"bootInfo":null,"gameVersion":null,"binFileList":[null],"packageList":{"baseContent":null}})");
    EXPECT_EQ(m->BootInfo, nullptr);
    EXPECT_FALSE(m->GameVersion.has_value());
    ASSERT_EQ(m->BinFileList->size(), 1u);
    EXPECT_EQ(m->BinFileList->at(0), nullptr);
    EXPECT_EQ(m->PackageList->BaseContent, nullptr);
    ASSERT_TRUE(m->PackageList->ExtraContent);
}

// An absent fileName or fileHash is missing, but an absent packageId becomes empty text, and only
// an explicit null makes it missing. So {} and {"packageId":null} give different records.
TEST(JsonRead, PositionalRecordDefaults) {
    auto c = FileListSerializer::Default().Read(
        R"({"catalog":[{"fileName":"f","fileHash":"h"},{},{"packageId":null},{"x":1,"fileName":"g"}]})");
    auto& list = *c->Catalog;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(*list[0], FileEntry("f", "h", ""));
    EXPECT_EQ(*list[1], FileEntry(std::nullopt, std::nullopt, ""));
    EXPECT_EQ(*list[2], FileEntry(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(list[3]->FileName, "g");
    auto m = Manifest(R"({"packageList":{"baseContent":[{"packageId":"only"}]}})");
    EXPECT_EQ(*m->PackageList->BaseContent->at(0), Package("only", std::nullopt, 0));
}

// Members left out of a nested object take their type's defaults, so useTemporaryCache is true
// here, not false.
TEST(JsonRead, NestedRecordReplacesDefault) {
    auto m = Manifest(R"({"config":{"packageIv":"x"}})");
    EXPECT_TRUE(m->Config->UseTemporaryCache);
    EXPECT_EQ(m->Config->PackageIv, "x");
}

TEST(JsonRead, NullDocumentGivesNoRecord) {
    EXPECT_EQ(Manifest("null"), nullptr);
    EXPECT_EQ(Manifest(" \r\n\tnull \n"), nullptr);
    EXPECT_EQ(VersionListSerializer::Default().Read("null"), nullptr);
}

TEST(JsonRead, ByteOrderMarkIsSkipped) {
    // The last hex escape ends at the brace because a brace is no hex digit; a digit or a letter
    // from a to f there would be absorbed into it.
    auto m = Manifest("\xEF\xBB\xBF{\"manifestVersion\":8}");
    EXPECT_EQ(m->ManifestVersion, 8);
}

// The limits must come back exactly. A double cannot hold 9223372036854775807 and would round it
// to 9223372036854775808, so integers must not pass through floating point.
TEST(JsonRead, IntegerRanges) {
    EXPECT_EQ(Manifest(R"({"manifestVersion":-2147483648})")->ManifestVersion, INT32_MIN);
    EXPECT_EQ(Manifest(R"({"manifestVersion":2147483647})")->ManifestVersion, INT32_MAX);
    EXPECT_EQ(Manifest(R"({"requiredSpaceMB":9223372036854775807})")->RequiredSpaceMB, INT64_MAX);
    EXPECT_EQ(Manifest(R"({"requiredSpaceMB":-9223372036854775808})")->RequiredSpaceMB, INT64_MIN);
    EXPECT_EQ(Manifest(R"({"manifestVersion":-0})")->ManifestVersion, 0);
}

TEST(JsonRead, UnicodeEscapesAndDepthLimit) {
    // The raw literal hands the backslashes to the parser. The surrogates d83d and de00 join as
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four bytes in UTF-8.
    auto m = Manifest(R"({"gameVersion":"\u00e9\ud83d\ude00\"\\"})");
    EXPECT_EQ(m->GameVersion, "\xC3\xA9\xF0\x9F\x98\x80\"\\");
    // 64 levels (root object included) are accepted under an unknown key.
    std::string deep = "{\"x\":" + std::string(62, '[') + "{}" + std::string(62, ']') + "}";
    // The 62 arrays, the root and the innermost object add up to the 64.
    EXPECT_NO_THROW(Manifest(deep));
}

TEST(JsonRead, VersionListAndStream) {
    std::istringstream in(R"({"basePackages":[{"packageId":"base","packageVersion":3},null],"isZPWEncrypted":true})");
    auto v = VersionListSerializer::Default().Read(in);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->BasePackages->size(), 2u);
    EXPECT_EQ(*v->BasePackages->at(0), InstalledPackage("base", 3));
    EXPECT_EQ(v->BasePackages->at(1), nullptr);
    EXPECT_TRUE(v->AddOnPackages->empty());
    EXPECT_TRUE(v->IsZPWEncrypted);
    // As in FileEntry, an absent packageId becomes empty text; the absent version becomes 0.
    auto missingId = VersionListSerializer::Default().Read(R"({"basePackages":[{}]})");
    EXPECT_EQ(*missingId->BasePackages->at(0), InstalledPackage("", 0));
}

// Each entry takes about 110 bytes, so the text is near 330,000 bytes and its names, hashes and
// punctuation can straddle the edges of a smaller read buffer.
TEST(JsonRead, LargeDocumentAcrossBufferBoundaries) {
    std::string json = "{\"catalog\":[";
    for (int i = 0; i < 3000; ++i) {
        if (i) json += ',';
        json += "{\"fileName\":\"dir/file" + std::to_string(i) + ".bin\",\"fileHash\":\"" + std::string(64, 'a') + "\"}";
    }
    json += "]}";
    auto c = FileListSerializer::Default().Read(json);
    ASSERT_EQ(c->Catalog->size(), 3000u);
    EXPECT_EQ(c->Catalog->at(2999)->FileName, "dir/file2999.bin");
}

// The stop is requested before the read begins, so even a two-byte document has to throw instead
// of returning a record.
TEST(JsonRead, CancelledReadThrows) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(ManifestSerializer::Default().Read("{}", stop.get_token()), CancelledError);
}

} // namespace
} // namespace bs::data
