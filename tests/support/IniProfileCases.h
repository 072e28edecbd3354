/*
 * Pins down how a profile file is parsed, turned into integers and rewritten, as plain data
 * without test logic. Each function builds its table anew, for a caller to run against the profile
 * layer it tests. The reading and writing tables agree that names match in any case and that the
 * first match counts.
 */
#pragma once

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "settings/ProfileFile.h"

// The rules of a profile file as tables of cases, shared by the tests of every profile layer:
// our own parser here, and the system's profile functions in the Windows tests.

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // The text "<absent>" stands for a key that yields no value, which is not the same as the
    // empty string that EmptyValue expects.
    std::string expected;
};

struct IntCase {
    const char* text;
    int expected;
};

// There is no field for the section: the entries always appear under WallPaper in the expected
// text.
struct WriteCase {
    const char* name;
    std::string before;
    murivo::ProfileFile::Entries entries;
    std::string after;
};

// Test names and messages show a case by its name.
inline void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}
inline void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// The length is given because the text holds zero bytes, at which a plain C string would end. The
// value is the unit 0xAC00, low byte first, which the reading case expects as the UTF-8 bytes EA
// B0 80.
inline const std::string kUtf16 =
    std::string("\xFF\xFE[\0W\0]\0\r\0\n\0k\0=\0\x00\xAC\r\0\n\0", 22);

// In FirstSectionWins the key j stands only in the second [s], and is absent because a later
// section of the same name is not searched even for keys the first one lacks.
inline std::vector<ReadCase> IniReadCases() {
    return {ReadCase{"CaseInsensitiveNames", "[wallpaper]\nfolder cnt=3\n", "WallPaper",
                     "FOLDER CNT", "3"},
            ReadCase{"ValuesTrimmed", "[WallPaper]\n  Folder 00 =   /a b/c  \n", "WallPaper",
                     "Folder 00", "/a b/c"},
            ReadCase{"FirstKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
            ReadCase{"FirstSectionWins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "j", "<absent>"},
            ReadCase{"BackslashesAreOrdinary", "[S]\nk=D:\\img2\\\n", "S", "k", "D:\\img2\\"},
            ReadCase{"KeyInOtherSection", "[A]\nk=1\n[B]\n", "B", "k", "<absent>"},
            ReadCase{"CommentIsNoKey", "[S]\n;k=1\n", "S", ";k", "<absent>"},
            ReadCase{"EmptyValue", "[S]\nk=\n", "S", "k", ""},
            ReadCase{"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
            ReadCase{"Utf8Bom", "\xEF\xBB\xBF[S]\r\nk=\xEA\xB0\x80\r\n", "S", "k", "\xEA\xB0\x80"},
            ReadCase{"Utf16LeBom", kUtf16, "W", "k", "\xEA\xB0\x80"},
            ReadCase{"NoFinalNewline", "[S]\nk=v", "S", "k", "v"},
            ReadCase{"NonUtf8Bytes", "[S]\nk=/pics/\xFF\xFE\n", "S", "k", "/pics/\xFF\xFE"}};
}

// Decimal digits are read up to the first other character, so "0x10" gives 0. Values too large for
// an int wrap: 2147483648 becomes INT_MIN, and 4294967297, which is 2^32 + 1, becomes 1.
inline std::vector<IntCase> IniIntCases() {
    return {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"-1", -1},
        {"+7", 7},
        {" 42", 42},
        {"-", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", INT_MIN},
        {"99999999999999999999999999999999", -1610612737},
    };
}

// A new key goes after the last key of its section, before the blank line that follows it, and
// takes the file's own line ends. With a doubled key only the first is changed, the one a reader
// would find.
inline std::vector<WriteCase> IniWriteCases() {
    return {
        WriteCase{"NewFile",
                  "",
                  {{"FOLDER CNT", "1"}, {"Folder 00", "/p"}},
                  "[WallPaper]\nFOLDER CNT=1\nFolder 00=/p\n"},
        WriteCase{"KeepsCommentsOrderAndOtherSections",
                  "; mine\n[Platform]\nWallpaper=x11\n\n[WallPaper]\nRandom=0\nFOLDER "
                  "CNT=9\n\n[Z]\nq=1\n",
                  {{"FOLDER CNT", "2"}, {"IntervalType", "3"}},
                  "; mine\n[Platform]\nWallpaper=x11\n\n[WallPaper]\nRandom=0\nFOLDER "
                  "CNT=2\nIntervalType=3\n\n[Z]\nq=1\n"},
        WriteCase{"KeepsTheFilesKeySpellingAndFirstOccurrence",
                  "[wallpaper]\nfolder cnt=1\nFOLDER CNT=7\n",
                  {{"FOLDER CNT", "4"}},
                  "[wallpaper]\nfolder cnt=4\nFOLDER CNT=7\n"},
        WriteCase{"AppendsSectionAtEnd",
                  "[Platform]\nHomePage=http://h\n",
                  {{"Random", "1"}},
                  "[Platform]\nHomePage=http://h\n[WallPaper]\nRandom=1\n"},
        WriteCase{"KeepsCrlf",
                  "[WallPaper]\r\nRandom=0\r\n",
                  {{"Random", "1"}, {"SetupOnStart", "0"}},
                  "[WallPaper]\r\nRandom=1\r\nSetupOnStart=0\r\n"},
        WriteCase{"Utf16BecomesUtf8",
                  kUtf16.substr(0, 2) + std::string("[\0W\0a\0l\0l\0P\0a\0p\0e\0r\0]\0\n\0", 24),
                  {{"Folder 00", "/\xEA\xB0\x80"}},
                  "[WallPaper]\nFolder 00=/\xEA\xB0\x80\n"}};
}
