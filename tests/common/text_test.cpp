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

TEST(IsValidUtf8, WellFormedTextIsValid) {
    for (const char* text : {"", "plain", "e\xCC\x81", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBF\xBF", "\xF0\x9F\x8E\xAE",
                             "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
        EXPECT_TRUE(bs::IsValidUtf8(text)) << text;
    }
}

TEST(IsValidUtf8, IllFormedTextIsNot) {
    // A lone Latin-1 byte, cut sequences, stray continuation bytes, overlong forms, UTF-16
    // surrogates and code points past U+10FFFF.
    for (const char* text : {"caf\xE9", "\xC3", "\xE2\x82", "\xF0\x9F\x8E", "\x80", "a\xBF", "\xC0\xAF", "\xC1\xBF",
                             "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80",
                             "\xF5\x80\x80\x80", "\xFF", "\xC3\xA9\xC3"}) {
        EXPECT_FALSE(bs::IsValidUtf8(text)) << text;
    }
}
