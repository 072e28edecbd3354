#include <gtest/gtest.h>

#include <string>

#include "text/TextTable.h"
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

TEST(Utf8, ConvertsEachLengthOfSequenceToUtf16) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII", "Murivo %1", u"Murivo %1"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"two bytes of a high lead", "\xD0\x96\xDF\xBF", u"\u0416\u07FF"},
        {"three bytes", "윈도우 바탕화면", u"윈도우 바탕화면"},
        {"the last of three bytes", "\xEF\xBF\xBD", u"\uFFFD"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x8C\x84!", u"\U0001F304!"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(murivo::Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

// What the tray's tip and the Windows texts are made from.
TEST(Utf8, EveryTextOfTheTableIsWellFormed) {
    for (const murivo::TextRow& row : murivo::TextRows())
        EXPECT_TRUE(murivo::IsUtf8(row.source)) << row.source;
}

} // namespace
