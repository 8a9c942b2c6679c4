/*
 * Runs SplitCommandLine over a table of command lines and compares the returned vector with the
 * expected arguments, in order and number. Each row becomes a test of its own, so one wrong split
 * does not hide the others. No process is started and no state is shared between rows.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace bs::platform {
namespace {

struct SplitCase {
    std::string line;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; the brackets make
// blank and empty lines visible.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << "[" << c.line << "]"; }

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsTheWindowsRules) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().expected) << "line: " << GetParam().line;
}

// Backslashes count only before a quote: three and a quote give one backslash and a literal quote,
// four give two and a quote that opens or closes a run. Inside a run, a doubled quote is a literal
// one and the run goes on, so a"b"" c d stays one argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"", {}},
        SplitCase{"   \t ", {}},
        SplitCase{"a b c", {"a", "b", "c"}},
        SplitCase{"  a \t b  ", {"a", "b"}},
        SplitCase{"a\nb", {"a\nb"}},
        // The C runtime's documented examples.
        SplitCase{R"("abc" d e)", {"abc", "d", "e"}},
        SplitCase{R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        SplitCase{R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        SplitCase{R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        SplitCase{R"(a"b"" c d)", {R"(ab" c d)"}},
        SplitCase{R"("ab\"c" "\\" d)", {R"(ab"c)", R"(\)", "d"}},
        // Quoted runs, empty arguments, unterminated quotes.
        SplitCase{R"("a b" c)", {"a b", "c"}},
        SplitCase{R"(x"a b"y)", {"xa by"}},
        SplitCase{R"("" a "")", {"", "a", ""}},
        SplitCase{R"("a""b")", {R"(a"b)"}},
        SplitCase{R"("a b)", {"a b"}},
        SplitCase{R"(a\"b)", {R"(a"b)"}},
        SplitCase{R"(a\\"b c")", {R"(a\b c)"}},
        SplitCase{R"(a\)", {R"(a\)"}},
        SplitCase{R"(C:\dir\file)", {R"(C:\dir\file)"}},
        // The game's command line: a quoted folder, and the trailing-backslash pitfall.
        SplitCase{R"(--nwapp="/cache/Game Data" --rqId=42 --rqTarget=boot )",
                  {"--nwapp=/cache/Game Data", "--rqId=42", "--rqTarget=boot"}},
        SplitCase{R"(--nwapp="C:\Cache\" x)", {R"(--nwapp=C:\Cache" x)"}},
        SplitCase{"\"\xCE\x95\xCE\xBB \xCE\xB1\" \xCF\x86", {"\xCE\x95\xCE\xBB \xCE\xB1", "\xCF\x86"}}));

} // namespace
} // namespace bs::platform
