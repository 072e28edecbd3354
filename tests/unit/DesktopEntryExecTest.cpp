#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopEntryValue.h"
#include "platform/DesktopEntryExec.h"

using murivo::EscapeValue;
using murivo::ExpandFieldCodes;
using murivo::QuoteArgument;
using murivo::SplitWords;
using murivo::UnescapeValue;
using Words = std::vector<std::string>;

namespace {

// Arguments that break naive quoting: blanks, quotes, field-code and shell characters,
// backslashes in every position, control characters, non-ASCII text.
const std::vector<std::string> kHostileArguments = {
    "plain",
    "with two  blanks",
    "\"double\" and 'single' quotes",
    "100% %f %% %U %i",
    "%f",
    "$HOME and $(touch PWNED) and ${X}",
    "`id`",
    "back\\slash",
    "trailing backslash\\",
    "\\\"",
    "\\\\server\\share",
    "line\nbreak",
    "tab\tand\rreturn",
    "-leading-dash",
    "가을 하늘 #1.jpg",
    "",
};

TEST(DesktopEntryExecTest, QuotedArgumentsSplitBackUnchanged) {
    for (const std::string& argument : kHostileArguments) {
        const auto words = SplitWords(QuoteArgument(argument));
        ASSERT_TRUE(words.has_value()) << argument;
        EXPECT_EQ(ExpandFieldCodes(*words, "/unused"), Words{argument}) << argument;
    }
}

TEST(DesktopEntryExecTest, WholeCommandLineSurvivesTheValueEscapes) {
    // As written into and read back from a desktop entry: quote each word, join, escape the value.
    std::string command = QuoteArgument("/opt/my tools/set wallpaper");
    for (const std::string& argument : kHostileArguments)
        command += " " + QuoteArgument(argument);
    const std::string value = EscapeValue(command);
    EXPECT_EQ(value.find('\n'), std::string::npos);

    const auto words = SplitWords(UnescapeValue(value));
    ASSERT_TRUE(words.has_value());
    Words expected = {"/opt/my tools/set wallpaper"};
    expected.insert(expected.end(), kHostileArguments.begin(), kHostileArguments.end());
    EXPECT_EQ(ExpandFieldCodes(*words, "/unused"), expected);
}

TEST(DesktopEntryExecTest, SplitsOnUnquotedBlanks) {
    const struct {
        const char* command;
        Words words;
    } cases[] = {
        {"feh --bg-fill %f", {"feh", "--bg-fill", "%f"}},
        {"  a\t b \n", {"a", "b"}},
        {"\"my tool\" -x", {"my tool", "-x"}},
        {"tool \"\" end", {"tool", "", "end"}},
        {"pre\"quoted part\"post", {"prequoted partpost"}},
        {"\"a\\nb \\q\"", {"a\\nb \\q"}}, // only \" \` \$ \\ are escapes inside quotes
        {"it's", {"it's"}},
    };
    for (const auto& c : cases) {
        const auto words = SplitWords(c.command);
        ASSERT_TRUE(words.has_value()) << c.command;
        EXPECT_EQ(*words, c.words) << c.command;
    }
}

TEST(DesktopEntryExecTest, UnterminatedQuoteOrNothingGivesNoCommand) {
    for (const char* command : {"feh \"%f", "\"", "tool \"abc\\\"", "tool \"ok\" \"", "", " \t"})
        EXPECT_FALSE(SplitWords(command).has_value()) << command;
}

TEST(DesktopEntryExecTest, ExpandsFieldCodes) {
    const std::string file = "/pics/a b/$(x);'\".jpg";
    const struct {
        Words words;
        Words expanded;
    } cases[] = {
        {{"feh", "--bg-fill", "%f"}, {"feh", "--bg-fill", file}},
        {{"tool", "%F"}, {"tool", file}},
        {{"tool", "%u", "%U"}, {"tool", file, file}},
        {{"tool", "%%f"}, {"tool", "%f"}}, // escaped, not a code
        {{"tool", "50%%"}, {"tool", "50%"}},
        {{"tool", "%i", "%c", "x"}, {"tool", "x"}}, // other codes vanish with their word
        {{"tool", "--name=%c"}, {"tool", "--name="}},
        {{"tool", "--file=%f"}, {"tool", "--file="}}, // a path only ever stands alone
        {{"tool", "100%"}, {"tool", "100%"}},         // a lone % at the end is text
        {{"tool", "%가을"}, {"tool", "%가을"}},       // % before UTF-8 is not a code
        {{"tool", "%1"}, {"tool", "%1"}},
        {{"tool", ""}, {"tool", ""}}, // an empty quoted argument stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandFieldCodes(c.words, file), c.expanded) << c.words.back();
}

} // namespace
