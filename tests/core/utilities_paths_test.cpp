#include <gtest/gtest.h>

#include "core/utilities_paths.hpp"
#include "platform/paths.hpp"

namespace bs::core {
namespace {

TEST(PathRules, JoinSkipsEmptyPartsAndLetRootedPartsReplace) {
    struct Case { std::initializer_list<std::string_view> parts; const char* expected; };
    const Case cases[] = {
        {{"a", "b"}, "a/b"},
        {{"a/", "b"}, "a/b"},
        {{"a\\", "b"}, "a\\b"},
        {{"", "b"}, "b"},
        {{"a", ""}, "a"},
        {{"a", "", "c"}, "a/c"},
        {{"a", "/abs", "c"}, "/abs/c"},
        {{"a", "\\abs"}, "\\abs"},
        {{"", ""}, ""},
        {{"/base/", "x/y", "z"}, "/base/x/y/z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.parts), c.expected);
    }
    // A drive letter roots a path on Windows only; elsewhere "C:" is an ordinary name.
    EXPECT_EQ(JoinPath({"a", "C:\\game"}), platform::kNativePathRules.DriveLetterRoots ? "C:\\game" : "a/C:\\game");
}

TEST(PathRules, BothSeparatorsBecomeTheNativeOne) {
    EXPECT_EQ(ToNativeSeparators("data/sub\\a.bin"), "data/sub/a.bin");
    EXPECT_EQ(ToNativeSeparators(""), "");
    EXPECT_TRUE(IsRooted("/x"));
    EXPECT_TRUE(IsRooted("\\x"));
    EXPECT_FALSE(IsRooted("x"));
    EXPECT_FALSE(IsRooted(""));
    EXPECT_EQ(Utf8FromPath(PathFromUtf8("Αμάν/ü")), "Αμάν/ü");
}

} // namespace
} // namespace bs::core
