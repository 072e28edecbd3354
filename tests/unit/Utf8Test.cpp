#include <gtest/gtest.h>

#include <string>

#include "text/Utf8.h"

namespace {

TEST(Utf8, TellsWellFormedTextFromEveryKindOfMalformedSequence) {
    const struct {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"empty", "", true},
        {"ASCII with controls", "a/b c\t\n", true},
        {"Korean", "/home/사용자/새 폴더", true},
        {"four bytes", "\xF0\x9F\x8C\x84.jpg", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"Latin-1 byte", "caf\xE9", false},
        {"stray continuation byte", "\x80", false},
        {"truncated at the end", "ab\xE2\x82", false},
        {"truncated before ASCII", "\xE2\x82x", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(murivo::IsUtf8(c.text), c.utf8) << c.what;
}

} // namespace
