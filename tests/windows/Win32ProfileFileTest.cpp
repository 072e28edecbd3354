#include <gtest/gtest.h>

#include <windows.h>

#include <map>

#include "IniProfileCases.h"
#include "TestFolder.h"
#include "platform/windows/WideText.h"
#include "platform/windows/Win32ProfileFile.h"
#include "settings/DataStore.h"

namespace fs = std::filesystem;

namespace {

// The bytes in the ANSI code page, as UTF-8: what the system's functions make of a file that
// has no byte order mark.
std::string AnsiAsUtf8(const std::string& bytes) {
    std::wstring wide(bytes.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    return murivo::WideToUtf8(wide);
}

// Where the system's functions and our parser answer differently, this is what the system
// (Wine 8) answers; every other case of the shared table must come out the same.
const std::map<std::string, std::string> kReadDifferences = {
    // A line starting with ';' is a comment to our parser, but the system finds it as a key
    // named ";k" (it only leaves such lines out of the key list).
    {"CommentIsNoKey", "1"},
    // A file without a byte order mark is in the ANSI code page for the system; the program's
    // strings are UTF-8 on Windows, so the bytes come back converted.
    {"NonUtf8Bytes", AnsiAsUtf8("/pics/\xFF\xFE")},
};

class Win32Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Win32Read, AnswersAsOurParserDoesSaveTheKnownDifferences) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", GetParam().file);
    murivo::Win32ProfileFile profile(ini);
    auto difference = kReadDifferences.find(GetParam().name);
    std::string expected =
        difference == kReadDifferences.end() ? GetParam().expected : difference->second;
    EXPECT_EQ(profile.GetString(GetParam().section, GetParam().key, "<absent>"), expected);
}

INSTANTIATE_TEST_SUITE_P(SharedRules, Win32Read, ::testing::ValuesIn(IniReadCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Win32Int, ReadsIntegersLikeOurParserSaveHexadecimal) {
    TestFolder dir;
    for (const IntCase& c : IniIntCases()) {
        auto ini = dir.Write("int.ini", std::string("[S]\nk=") + c.text + "\n");
        // The system's reader also takes a 0x prefix; ours, like "%d", stops at the x.
        int expected = std::string(c.text) == "0x10" ? 16 : c.expected;
        EXPECT_EQ(murivo::Win32ProfileFile(ini).GetInt("S", "k", -99), expected) << c.text;
    }
    auto ini = dir.Write("a.ini", "[S]\nempty=\nx=5\n");
    murivo::Win32ProfileFile profile(ini);
    EXPECT_EQ(profile.GetInt("S", "missing", 77), 77);
    EXPECT_EQ(profile.GetInt("S", "empty", 77), 77);
    EXPECT_EQ(profile.GetInt("S", "X", 77), 5);
    EXPECT_EQ(murivo::Win32ProfileFile(dir / "nothing.ini").GetInt("S", "x", -3), -3);
}

TEST(Win32Keys, ListsEachNameOnceInFileOrderWithoutComments) {
    TestFolder dir;
    murivo::Win32ProfileFile profile(dir.Write("a.ini", "[S]\nb=1\n;c=2\na=2\nB=3\n[T]\nz=1\n"));
    EXPECT_EQ(profile.GetKeys("s"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(profile.GetKeys("missing").empty());
    // The default comes back as given; the system itself would cut its trailing blanks.
    EXPECT_EQ(profile.GetString("S", "missing", "def  "), "def  ");
}

// The file as the system left it: UTF-16LE text as UTF-8, or the bytes of a file without a
// byte order mark.
std::string Decoded(const fs::path& file, bool& utf16) {
    std::string bytes = TestFolder::Read(file);
    utf16 = bytes.rfind("\xFF\xFE", 0) == 0;
    if (!utf16)
        return bytes;
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    return murivo::WideToUtf8(text);
}

std::string WithCrlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

struct WriteDifference {
    std::string after; // with CRLF line ends, decoded as above
    bool utf16;
};

// The system writes every line with CRLF. Beyond that it differs from our parser here:
const std::map<std::string, WriteDifference> kWriteDifferences = {
    // It drops blank lines when it rewrites a file.
    {"KeepsCommentsOrderAndOtherSections",
     {"; mine\r\n[Platform]\r\nWallpaper=x11\r\n[WallPaper]\r\nRandom=0\r\nFOLDER "
      "CNT=2\r\nIntervalType=3\r\n[Z]\r\nq=1\r\n",
      false}},
    // It keeps a UTF-16LE file in UTF-16LE (our parser writes UTF-8).
    {"Utf16BecomesUtf8", {"[WallPaper]\r\nFolder 00=/\xEA\xB0\x80\r\n", true}},
};

class Win32Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Win32Write, ChangesWhatOurParserChangesSaveTheKnownDifferences) {
    TestFolder dir;
    auto ini = dir / "murivo.ini";
    const bool existed = !GetParam().before.empty();
    if (existed)
        dir.Write("murivo.ini", GetParam().before);
    murivo::Win32ProfileFile profile(ini);
    ASSERT_TRUE(profile.WriteStrings("WallPaper", GetParam().entries));

    auto difference = kWriteDifferences.find(GetParam().name);
    WriteDifference expected{WithCrlf(GetParam().after), !existed};
    if (difference != kWriteDifferences.end())
        expected = difference->second;
    bool utf16 = false;
    EXPECT_EQ(Decoded(ini, utf16), expected.after);
    // A new file starts with the byte order mark that keeps it Unicode; others keep theirs.
    EXPECT_EQ(utf16, expected.utf16);
    for (const auto& [key, value] : GetParam().entries)
        EXPECT_EQ(profile.GetString("WallPaper", key, "<absent>"), value);
}

INSTANTIATE_TEST_SUITE_P(SharedRules, Win32Write, ::testing::ValuesIn(IniWriteCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Win32WriteFailure, RefusedValuesAndUnwritablePlacesWriteNothing) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", "[WallPaper]\r\nRandom=0\r\n");
    murivo::Win32ProfileFile profile(ini);
    EXPECT_FALSE(
        profile.WriteStrings("WallPaper", {{"Random", "1"}, {"Folder 00", "a\nRandom=5"}}));
    EXPECT_FALSE(profile.WriteStrings("WallPaper", {{"Random", "1"}, {"Folder 00", "\xFF"}}));
    EXPECT_EQ(TestFolder::Read(ini), "[WallPaper]\r\nRandom=0\r\n");

    auto blocked = dir.Write("file-not-folder", "x");
    EXPECT_FALSE(
        murivo::Win32ProfileFile(blocked / "murivo.ini").WriteStrings("WallPaper", {{"a", "1"}}));
    EXPECT_EQ(TestFolder::Read(blocked), "x");
}

TEST(Win32Store, KoreanFolderSurvivesOnANonKoreanCodePage) {
    // 949 is the Korean ANSI code page: there a new ANSI file could hold the name anyway.
    ASSERT_NE(GetACP(), 949u) << "run this on a prefix whose ANSI code page is not Korean";
    TestFolder dir;
    fs::path korean = dir.Path() / fs::path(u8"사진 폴더") / fs::path(u8"가을 하늘");
    fs::create_directories(korean);
    const std::u8string name = korean.u8string();
    const std::string folder(name.begin(), name.end());
    auto ini = dir / "murivo.ini";

    CDataStore store(ini);
    store.m_folders = {folder};
    store.m_nFolderCount = 1;
    store.m_nIntervalType = 5;
    ASSERT_TRUE(store.Save());

    CDataStore again(ini);
    again.Load();
    EXPECT_EQ(again.m_folders, std::vector<std::string>{folder});
    EXPECT_EQ(again.m_nIntervalType, 5);
    EXPECT_EQ(TestFolder::Read(ini).substr(0, 2), "\xFF\xFE");
    // Written the way the system's own functions would write a new file, the name is lost: the
    // reason for the byte order mark.
    auto plain = dir / "plain.ini";
    std::optional<std::wstring> wide = murivo::Utf8ToWide(folder);
    ASSERT_TRUE(wide);
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"WallPaper", L"Folder 00", wide->c_str(), plain.c_str()));
    EXPECT_NE(murivo::Win32ProfileFile(plain).GetString("WallPaper", "Folder 00", ""), folder);
}

} // namespace
