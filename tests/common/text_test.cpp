#include "common/text.hpp"

#include <gtest/gtest.h>

TEST(IsBlank, UnicodeWhiteSpaceIsBlank) {
    for (const char* text : {"", " ", "\t\n\v\f\r", "\xC2\x85", "\xC2\xA0", "\xE2\x80\xA8\xE2\x80\xA9",
                             "\xE3\x80\x80", "\xE2\x80\x8A \xE1\x9A\x80"}) {
        EXPECT_TRUE(bs::IsBlank(text)) << text;
    }
}

TEST(IsBlank, OtherTextIsNotBlank) {
    // U+001C..U+001F are separators in ASCII but not white space; U+200B is not white space either.
    for (const char* text : {"a", " a ", "\x1C", "\x1F", "\xE2\x80\x8B", "\xC2", "\xE2\x80", "\xFF"}) {
        EXPECT_FALSE(bs::IsBlank(text)) << text;
    }
}
