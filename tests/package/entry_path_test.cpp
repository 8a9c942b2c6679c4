// The entry-name rule and where entries land.
#include <gtest/gtest.h>

#include "package/package_utilities.hpp"

namespace bs::package {
namespace {

// Runs a table of names through NormalizeEntryPath. Slashes become backslashes and the whole
// leading run of separators goes, so "\\/\lead" gives "lead", while trailing separators, dot
// parts, drive prefixes and spaces stay.
TEST(NormalizeEntryPathTest, ReplacesSlashesAndDropsLeadingSeparatorsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.txt", "a\\b\\c.txt"},
        {"/abs/x", "abs\\x"},
        {"\\\\/\\lead", "lead"},
        {"dir/", "dir\\"},
        {"./a/../b", ".\\a\\..\\b"},
        {"C:/x", "C:\\x"},
        {"///", ""},
        {"", ""},
        {" spaced /Name", " spaced \\Name"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(PackageUtilities::NormalizeEntryPath(in), out) << in;
    }
}

} // namespace
} // namespace bs::package
