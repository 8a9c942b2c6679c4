/*
 * Checks the path rules for joining parts, detecting rooted paths and converting separators. In
 * the expected texts a bar marks the place of the platform's own separator, while slashes written
 * out must come through unchanged. One set of cases therefore serves each platform, and only drive
 * letters need a separate expectation.
 */
#include <gtest/gtest.h>

#include "core/utilities_paths.hpp"
#include "platform/paths.hpp"
#include "test_os.hpp"

namespace bs::core {
namespace {

using bs::test::NativeSeparators;

TEST(PathRules, JoinSkipsEmptyPartsAndLetRootedPartsReplace) {
    struct Case { std::initializer_list<std::string_view> parts; const char* expected; };
    // A separator is added only where a part does not end in one already, and existing ones are
    // kept: "/base/", "x/y" and "z" give "/base/x/y|z". A rooted part discards what came before
    // it.
    const Case cases[] = {
        {{"a", "b"}, "a|b"},
        {{"a/", "b"}, "a/b"},
        {{"a\\", "b"}, "a\\b"},
        {{"", "b"}, "b"},
        {{"a", ""}, "a"},
        {{"a", "", "c"}, "a|c"},
        {{"a", "/abs", "c"}, "/abs|c"},
        {{"a", "\\abs"}, "\\abs"},
        {{"", ""}, ""},
        {{"/base/", "x/y", "z"}, "/base/x/y|z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.parts), NativeSeparators(c.expected));
    }
    // A drive letter roots a path on Windows only; elsewhere "C:" is an ordinary name.
    const bool drives = platform::kNativePathRules.DriveLetterRoots;
    EXPECT_EQ(JoinPath({"a", "C:\\game"}), drives ? "C:\\game" : "a/C:\\game");
    // "d:save" has no separator after the colon, yet where drives count it still replaces "a".
    EXPECT_EQ(JoinPath({"a", "d:save", "x"}), drives ? "d:save\\x" : "a/d:save/x");
    EXPECT_EQ(JoinPath({"C:\\Games", "Demo"}), NativeSeparators("C:\\Games|Demo"));
    EXPECT_EQ(IsRooted("C:"), drives);
    EXPECT_EQ(IsRooted("z:\\x"), drives);
    EXPECT_FALSE(IsRooted("1:\\x"));
    EXPECT_FALSE(IsRooted("C"));
}

TEST(PathRules, BothSeparatorsBecomeTheNativeOne) {
    EXPECT_EQ(ToNativeSeparators("data/sub\\a.bin"), NativeSeparators("data|sub|a.bin"));
    // Repeated separators are converted one by one and not merged, so two stay two.
    EXPECT_EQ(ToNativeSeparators("//x\\\\"), NativeSeparators("||x||"));
    EXPECT_EQ(ToNativeSeparators(""), "");
    EXPECT_TRUE(IsRooted("/x"));
    EXPECT_TRUE(IsRooted("\\x"));
    EXPECT_FALSE(IsRooted("x"));
    EXPECT_FALSE(IsRooted(""));
    EXPECT_EQ(Utf8FromPath(PathFromUtf8("Αμάν/ü")), "Αμάν/ü");
}

} // namespace
} // namespace bs::core
