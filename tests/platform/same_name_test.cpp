// Whether two names in one folder name the same entry: exactly equal on POSIX, without regard to
// case in any alphabet on Windows.
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "platform/paths.hpp"

namespace bs::platform {
namespace {

TEST(SameName, FollowsTheSystemsRuleForCase) {
    struct Case { const char* a; const char* b; bool onWindows; };
    const Case cases[] = {
        {"share", "share", true},   {"share", "SHARE", true},     {"Ünïcode", "üNÏCODE", true},
        {"Αμάν", "ΑΜΆΝ", true},     {"share", "shared", false},   {"share", "shar", false},
        {"", "", true},             {"a", "", false},            {"straße", "STRASSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const bool exact = std::string(c.a) == c.b;
        const bool expected = kNativePathRules.CaseInsensitiveNames ? c.onWindows : exact;
        EXPECT_EQ(SameName(PathFromUtf8(c.a), PathFromUtf8(c.b)), expected);
        EXPECT_EQ(SameName(PathFromUtf8(c.b), PathFromUtf8(c.a)), expected);
    }
}

} // namespace
} // namespace bs::platform
