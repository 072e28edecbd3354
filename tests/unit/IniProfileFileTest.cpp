#include <gtest/gtest.h>

#include <climits>

#include "TestFolder.h"
#include "settings/IniProfileFile.h"

namespace {

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueThePlatformWould) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", GetParam().file);
    CIniProfileFile profile(ini);
    EXPECT_EQ(profile.GetString(GetParam().section, GetParam().key, "<absent>"),
              GetParam().expected);
}

const std::string kUtf16 = std::string("\xFF\xFE[\0W\0]\0\r\0\n\0k\0=\0\x00\xAC\r\0\n\0", 22);

INSTANTIATE_TEST_SUITE_P(
    Rules, IniRead,
    ::testing::Values(
        ReadCase{"CaseInsensitiveNames", "[wallpaper]\nfolder cnt=3\n", "WallPaper", "FOLDER CNT",
                 "3"},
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
        ReadCase{"NonUtf8Bytes", "[S]\nk=/pics/\xFF\xFE\n", "S", "k", "/pics/\xFF\xFE"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(IniInt, ParsesLikeThePlatformsIntegerReader) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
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
    for (const auto& c : cases)
        EXPECT_EQ(CIniProfileFile::ParseInt(c.text), c.expected) << c.text;
}

TEST(IniInt, AbsentOrEmptyGivesTheDefault) {
    TestFolder dir;
    CIniProfileFile profile(dir.Write("a.ini", "[S]\nempty=\nx=5\n"));
    EXPECT_EQ(profile.GetInt("S", "missing", 77), 77);
    EXPECT_EQ(profile.GetInt("S", "empty", 77), 77);
    EXPECT_EQ(profile.GetInt("S", "X", 77), 5);
    CIniProfileFile none(dir / "nothing.ini");
    EXPECT_EQ(none.GetInt("S", "x", -3), -3);
}

TEST(IniKeys, ListsEachNameOnceInFileOrder) {
    TestFolder dir;
    CIniProfileFile profile(dir.Write("a.ini", "[S]\nb=1\n;c=2\na=2\nB=3\n[T]\nz=1\n"));
    EXPECT_EQ(profile.GetKeys("s"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(profile.GetKeys("missing").empty());
}

struct WriteCase {
    const char* name;
    std::string before;
    CProfileFile::Entries entries;
    std::string after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    TestFolder dir;
    auto ini = dir / "murivo.ini";
    if (!GetParam().before.empty())
        dir.Write("murivo.ini", GetParam().before);
    CIniProfileFile profile(ini);
    ASSERT_TRUE(profile.WriteStrings("WallPaper", GetParam().entries));
    EXPECT_EQ(TestFolder::Read(ini), GetParam().after);
    // The profile keeps answering from what it wrote.
    for (const auto& [key, value] : GetParam().entries)
        EXPECT_EQ(profile.GetString("WallPaper", key, "<absent>"), value);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniWrite,
    ::testing::Values(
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
                  "[WallPaper]\nFolder 00=/\xEA\xB0\x80\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(IniWriteFailure, LeavesTheFileAsItWas) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", "[WallPaper]\nRandom=0\n");
    CIniProfileFile profile(ini);
    // A value with a line break would turn into a second key line.
    EXPECT_FALSE(
        profile.WriteStrings("WallPaper", {{"Random", "1"}, {"Folder 00", "a\nRandom=5"}}));
    EXPECT_EQ(TestFolder::Read(ini), "[WallPaper]\nRandom=0\n");
    EXPECT_EQ(profile.GetString("WallPaper", "Random", ""), "0");
}

TEST(IniWriteFailure, UnwritableFolderWritesNothing) {
    TestFolder dir;
    auto blocked = dir.Write("file-not-folder", "x");
    CIniProfileFile profile(blocked / "murivo.ini");
    EXPECT_FALSE(profile.WriteStrings("WallPaper", {{"Random", "1"}}));
    EXPECT_EQ(TestFolder::Read(blocked), "x");
}

TEST(IniWriteAtomic, LeavesNoTemporaryFileAndKeepsALink) {
    TestFolder dir;
    auto real = dir.Write("real.ini", "[WallPaper]\nRandom=0\n");
    auto link = dir / "murivo.ini";
    std::filesystem::create_symlink(real, link);
    CIniProfileFile profile(link);
    ASSERT_TRUE(profile.WriteStrings("WallPaper", {{"Random", "1"}}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TestFolder::Read(real), "[WallPaper]\nRandom=1\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 2);
}

} // namespace
