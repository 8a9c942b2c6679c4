/*
 * Checks the exact text the serializers write: compact, with keys in a fixed order and null for
 * what is missing. Small records are compared with literal JSON, while larger ones are written,
 * read back and compared again. Because lists compare by identity, the round trips compare
 * rewritten text and single members instead of whole records.
 */
#include "data/serializers.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace bs::data {
namespace {

TEST(JsonWrite, DefaultVersionList) {
    EXPECT_EQ(VersionListSerializer::Default().Write(std::make_shared<VersionList>()),
              R"({"basePackages":[],"addOnPackages":[],"isZPWEncrypted":false})");
}

TEST(JsonWrite, VersionListWithOnePackage) {
    auto v = std::make_shared<VersionList>();
    v->BasePackages->push_back(std::make_shared<InstalledPackage>("base", 3));
    EXPECT_EQ(VersionListSerializer::Default().Write(v),
              R"({"basePackages":[{"packageId":"base","packageVersion":3}],"addOnPackages":[],"isZPWEncrypted":false})");
}

// A missing text, a null entry and a null list are all written as null; their keys and places are
// kept, so a reader can tell missing from absent.
TEST(JsonWrite, MissingValuesAsNull) {
    auto v = std::make_shared<VersionList>();
    v->BasePackages->push_back(std::make_shared<InstalledPackage>(std::nullopt, -4));
    v->BasePackages->push_back(nullptr);
    v->AddOnPackages = nullptr;
    v->IsZPWEncrypted = true;
    EXPECT_EQ(VersionListSerializer::Default().Write(v),
              R"({"basePackages":[{"packageId":null,"packageVersion":-4},null],"addOnPackages":null,"isZPWEncrypted":true})");
    // The counterpart of reading the document null, which gives a null pointer.
    EXPECT_EQ(VersionListSerializer::Default().Write(nullptr), "null");
}

TEST(JsonWrite, Escaping) {
    struct Case {
        std::string in, out;
    };
    // The entry with the zero byte passes its length, 3, because a plain literal would end at that
    // byte.
    const Case cases[] = {
        {"a<b", R"(a\u003Cb)"},
        {"\xC3\xA9", R"(\u00E9)"},
        {"\"", R"(\u0022)"},
        {"\\", R"(\\)"},
        {"\b\t\n\f\r", R"(\b\t\n\f\r)"},
        {std::string("\x00\x01\x1f", 3), R"(\u0000\u0001\u001F)"},
        {"&'+<>`\x7f", R"(\u0026\u0027\u002B\u003C\u003E\u0060\u007F)"},
        {"\xF0\x9F\x98\x80", R"(\uD83D\uDE00)"},
        {"\xE2\x82\xAC", R"(\u20AC)"},
        {"az AZ 09 !#$%()*,-./:;=?@[]^_{|}~", "az AZ 09 !#$%()*,-./:;=?@[]^_{|}~"},
        {"\xC3", R"(\uFFFD)"},
    };
    for (const auto& c : cases) {
        auto v = std::make_shared<VersionList>();
        v->BasePackages->push_back(std::make_shared<InstalledPackage>(c.in, 0));
        const std::string text = VersionListSerializer::Default().Write(v);
        // The key and the closing quote are part of the search, so the whole value must match, not
        // just a piece of it.
        EXPECT_NE(text.find("\"packageId\":\"" + c.out + "\""), std::string::npos) << text;
    }
}

TEST(JsonWrite, ManifestKeysInOrderAndRoundTrip) {
    auto m = std::make_shared<QuenmarkManifest>();
    m->ManifestVersion = 8;
    m->RequiredSpaceMB = 5000000000LL;
    // The < is escaped on writing, so the round trip also tests that reading undoes it.
    m->Config->QuenmarkPassword = "p<w";
    m->BinFileList->push_back(std::make_shared<FileEntry>("a/b.exe", std::string(64, 'f')));
    m->PackageList->BaseContent->push_back(std::make_shared<Package>("base", "d/base.pak", 2));
    const std::string text = ManifestSerializer::Default().Write(m);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(R"({"manifestVersion":8,"gameVersion":"","friendlyGameVersion":"","requiredSpaceMB":5000000000,)"
                         R"("bootInfo":{"exeLocation":"","useBaseFolderForSaves":false,)",
                         0),
              0u);
    // Works as a check for compact output because no value in this record contains a space.
    EXPECT_EQ(text.find(' '), std::string::npos);
    auto back = ManifestSerializer::Default().Read(text);
    EXPECT_EQ(ManifestSerializer::Default().Write(back), text);
    EXPECT_EQ(*back->Config, *m->Config);
    EXPECT_EQ(*back->BinFileList->at(0), *m->BinFileList->at(0));
    EXPECT_EQ(*back->PackageList->BaseContent->at(0), *m->PackageList->BaseContent->at(0));
}

TEST(JsonWrite, StreamWriteMatchesAndRoundTrips) {
    auto v = std::make_shared<VersionList>();
    // The number is appended at run time; digits inside the literal would be absorbed into the hex
    // escape before them. The 2000 entries give about 100,000 bytes of output.
    for (int i = 0; i < 2000; ++i) v->BasePackages->push_back(std::make_shared<InstalledPackage>("pkg\xC3\xA9" + std::to_string(i), i));
    std::ostringstream out;
    VersionListSerializer::Default().Write(out, v);
    EXPECT_EQ(out.str(), VersionListSerializer::Default().Write(v));
    // Also rules out a line break at the end of the stream.
    EXPECT_EQ(out.str().find('\n'), std::string::npos);
    auto back = VersionListSerializer::Default().Read(out.str());
    ASSERT_EQ(back->BasePackages->size(), 2000u);
    EXPECT_EQ(*back->BasePackages->at(1999), *v->BasePackages->at(1999));
    EXPECT_EQ(back->IsZPWEncrypted, v->IsZPWEncrypted);
}

} // namespace
} // namespace bs::data
