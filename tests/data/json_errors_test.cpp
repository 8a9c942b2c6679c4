/*
 * Feeds malformed and wrongly typed JSON to the serializers and checks that they refuse it with a
 * JsonReadError that names the right place. The rows of kBad pair a document with its expected
 * JSON path, and the parameterized test runs one case per row, using ReadingManifest to delay the
 * read and PathIs and TextIs to match the exception. The single tests after it cover line and byte
 * positions, messages that must not quote the document, very deep nesting, and the catalog and
 * version list readers.
 */
#include "data/serializers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bs::data {
namespace {

using ::testing::AllOf;
using ::testing::Ge;
using ::testing::HasSubstr;
using ::testing::Le;
using ::testing::Not;
using ::testing::Property;
using ::testing::Throws;

// The manifest read of `json`, as a call for the exception matchers.
auto ReadingManifest(const std::string& json) {
    // Captures a copy of the text, so the returned call does not depend on how long the argument
    // lives.
    return [json] { ManifestSerializer::Default().Read(json); };
}

// What a JsonReadError says: its path, and its text.
auto PathIs(const std::string& path) { return Property("Path", &JsonReadError::Path, path); }
// Takes a matcher, not a string, so it serves both HasSubstr and its negation.
template <class M> auto TextIs(M matcher) { return Property("what", &JsonReadError::what, matcher); }

// GoogleTest builds the case name from `name`, so it has to be unique in the table and made of
// letters, digits or underscores.
struct BadDocument {
    const char* name;
    std::string json;
    std::string path;  // expected JSON path of the fault
};

// Deep(2) gives {"x":[[]]}. The object is a level of its own, so Deep(64) nests 65 levels.
std::string Deep(int arrays) { return "{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}"; }

// GoogleTest finds this overload by argument lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const BadDocument& doc, std::ostream* os) { *os << doc.name; }

// Repeat("[0]", 2) gives "[0][0]"; a count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

// The path names the last member or element reached: a comma after the only member still gives
// that member, while a comma after element 0 gives [1]. The integer rows include values one step
// past a limit, such as -2147483649 for 32 bits and 9223372036854775808 for 64. In DepthOverLimit,
// "$.x" is the first array, so 63 indexes lead to the 64th, which is level 65.
const BadDocument kBad[] = {
    {"Empty", "", "$"},
    {"WhitespaceOnly", " \n\t ", "$"},
    {"TwoObjects", "{}{}", "$"},
    {"TrailingGarbage", "{} x", "$"},
    {"LineComment", "{// c\n}", "$"},
    {"BlockComment", "{/* c */\"manifestVersion\":8}", "$"},
    {"TrailingCommaObject", R"({"manifestVersion":8,})", "$.manifestVersion"},
    {"TrailingCommaArray", R"({"binFileList":[null,]})", "$.binFileList[1]"},
    {"NumberAsString", R"({"manifestVersion":"8"})", "$.manifestVersion"},
    {"Fraction", R"({"manifestVersion":8.0})", "$.manifestVersion"},
    {"Exponent", R"({"manifestVersion":8e0})", "$.manifestVersion"},
    {"Int32Overflow", R"({"manifestVersion":5000000000})", "$.manifestVersion"},
    {"Int32Underflow", R"({"manifestVersion":-2147483649})", "$.manifestVersion"},
    {"Int64Overflow", R"({"requiredSpaceMB":9223372036854775808})", "$.requiredSpaceMB"},
    {"HugeInteger", R"({"requiredSpaceMB":123456789012345678901234567890})", "$.requiredSpaceMB"},
    {"NullInteger", R"({"manifestVersion":null})", "$.manifestVersion"},
    {"BooleanAsNumber", R"({"config":{"useTemporaryCache":1}})", "$.config.useTemporaryCache"},
    {"NullBoolean", R"({"config":{"useTemporaryCache":null}})", "$.config.useTemporaryCache"},
    {"NumberAsString2", R"({"gameVersion":5})", "$.gameVersion"},
    {"ObjectAsString", R"({"gameVersion":{}})", "$.gameVersion"},
    {"ObjectAsList", R"({"binFileList":{}})", "$.binFileList"},
    {"ListAsObject", R"({"bootInfo":[]})", "$.bootInfo"},
    {"StringAsObject", R"({"bootInfo":"x"})", "$.bootInfo"},
    {"NumberInList", R"({"binFileList":[null,3]})", "$.binFileList[1]"},
    {"ArrayInList", R"({"binFileList":[[]]})", "$.binFileList[0]"},
    {"BadElementMember", R"({"binFileList":[{},{"fileHash":1}]})", "$.binFileList[1].fileHash"},
    {"PackageVersionString", R"({"packageList":{"baseContent":[{"packageVersion":"1"}]}})",
     "$.packageList.baseContent[0].packageVersion"},
    {"RootArray", "[]", "$"},
    {"RootNumber", "8", "$"},
    {"RootString", "\"x\"", "$"},
    {"InvalidUtf8InString", "{\"gameVersion\":\"\xC3\x28\"}", "$.gameVersion"},
    {"InvalidUtf8InKey", "{\"\xFF\":1}", "$"},
    {"LoneSurrogateEscape", R"({"gameVersion":"\ud800"})", "$.gameVersion"},
    {"RawControlCharacter", "{\"gameVersion\":\"a\x01\"}", "$.gameVersion"},
    {"DepthOverLimit", Deep(64), "$.x" + Repeat("[0]", 63)},
    {"UnclosedObject", R"({"manifestVersion":8)", "$.manifestVersion"},
    {"SingleQuotes", "{'manifestVersion':8}", "$"},
    {"BadLiteral", R"({"config":{"useTemporaryCache":tru}})", "$.config.useTemporaryCache"},
    {"HalfByteOrderMark", "\xEF\xBB{}", "$"},
};

class JsonErrors : public testing::TestWithParam<BadDocument> {};

TEST_P(JsonErrors, FailWithPathAndPosition) {
    const auto& doc = GetParam();
    // The path is checked in the property and again in the message, where the text after it makes
    // sure that a longer path does not match.
    EXPECT_THAT(ReadingManifest(doc.json),
                Throws<JsonReadError>(AllOf(PathIs(doc.path), TextIs(HasSubstr("Path: " + doc.path + " | LineNumber: ")))));
}

INSTANTIATE_TEST_SUITE_P(Documents, JsonErrors, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonErrorsPosition, LineAndByteInLine) {
    EXPECT_THAT(ReadingManifest("{\n  \"gameVersion\": 5\n}"),
                Throws<JsonReadError>(AllOf(Property("LineNumber", &JsonReadError::LineNumber, 1),
                                            Property("BytePositionInLine", &JsonReadError::BytePositionInLine,
                                                     AllOf(Ge(16), Le(18))))));
}

TEST(JsonErrorsPosition, MessagesDoNotQuoteTheDocument) {
    // The raw control byte puts the fault inside the password's value, where quoting the nearby
    // text would reveal it. The path may name the member but the message must not show its
    // content.
    EXPECT_THAT(ReadingManifest("{\"config\":{\"quenmarkPassword\":\"s3cr3t\x01\"}}"),
                Throws<JsonReadError>(AllOf(TextIs(Not(HasSubstr("s3cr3t"))), PathIs("$.config.quenmarkPassword"))));
}

// However early the text is refused, 100000 unclosed brackets must end in an exception and not
// exhaust the stack.
TEST(JsonErrorsPosition, DeepNestingDoesNotOverflow) {
    EXPECT_THROW(ManifestSerializer::Default().Read(std::string(100000, '[')), JsonReadError);
    EXPECT_THROW(ManifestSerializer::Default().Read("{\"x\":" + std::string(100000, '{')), JsonReadError);
}

// An object in place of a list, a string in place of a boolean and a fraction in place of an
// integer show that the two other serializers do not convert types either.
TEST(JsonErrorsPosition, OtherContextsAreStrictToo) {
    EXPECT_THROW(FileListSerializer::Default().Read(R"({"catalog":{}})"), JsonReadError);
    EXPECT_THROW(VersionListSerializer::Default().Read(R"({"isZPWEncrypted":"true"})"), JsonReadError);
    EXPECT_THROW(VersionListSerializer::Default().Read(R"({"basePackages":[{"packageVersion":1.5}]})"), JsonReadError);
}

} // namespace
} // namespace bs::data
