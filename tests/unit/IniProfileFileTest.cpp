/*
 * Runs an INI profile against real files in a TestFolder: string and integer lookup, key listing,
 * and writes that succeed or must fail. Two parameterized suites draw their rows from
 * IniReadCases() and IniWriteCases(), so most new rules need only a new row there. The other tests
 * build their own file. Write tests compare the bytes on disk, and several also ask the same
 * profile object again, since file and memory must agree.
 */
#include <gtest/gtest.h>

#include "IniProfileCases.h"
#include "TestFolder.h"
#include "settings/IniProfileFile.h"

namespace {

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueThePlatformWould) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", GetParam().file);
    murivo::IniProfileFile profile(ini);
    // The marker default tells a missing key from one whose value is empty.
    EXPECT_EQ(profile.GetString(GetParam().section, GetParam().key, "<absent>"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniRead, ::testing::ValuesIn(IniReadCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(IniInt, ParsesLikeThePlatformsIntegerReader) {
    for (const IntCase& c : IniIntCases())
        EXPECT_EQ(murivo::IniProfileFile::ParseInt(c.text), c.expected) << c.text;
}

TEST(IniInt, AbsentOrEmptyGivesTheDefault) {
    TestFolder dir;
    murivo::IniProfileFile profile(dir.Write("a.ini", "[S]\nempty=\nx=5\n"));
    EXPECT_EQ(profile.GetInt("S", "missing", 77), 77);
    // A key with nothing after the = counts as absent for integers.
    EXPECT_EQ(profile.GetInt("S", "empty", 77), 77);
    // The file spells the key x; lookup ignores case.
    EXPECT_EQ(profile.GetInt("S", "X", 77), 5);
    murivo::IniProfileFile none(dir / "nothing.ini");
    EXPECT_EQ(none.GetInt("S", "x", -3), -3);
}

TEST(IniKeys, ListsEachNameOnceInFileOrder) {
    TestFolder dir;
    // B repeats b, so it adds no entry and the first spelling stays; ;c=2 is a comment and z
    // belongs to [T].
    murivo::IniProfileFile profile(dir.Write("a.ini", "[S]\nb=1\n;c=2\na=2\nB=3\n[T]\nz=1\n"));
    EXPECT_EQ(profile.GetKeys("s"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(profile.GetKeys("missing").empty());
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    TestFolder dir;
    auto ini = dir / "murivo.ini";
    // An empty "before" means no file at all, so the write has to create it.
    if (!GetParam().before.empty())
        dir.Write("murivo.ini", GetParam().before);
    murivo::IniProfileFile profile(ini);
    ASSERT_TRUE(profile.WriteStrings("WallPaper", GetParam().entries));
    EXPECT_EQ(TestFolder::Read(ini), GetParam().after);
    // The profile keeps answering from what it wrote.
    for (const auto& [key, value] : GetParam().entries)
        EXPECT_EQ(profile.GetString("WallPaper", key, "<absent>"), value);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniWrite, ::testing::ValuesIn(IniWriteCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(IniWriteFailure, LeavesTheFileAsItWas) {
    TestFolder dir;
    auto ini = dir.Write("murivo.ini", "[WallPaper]\nRandom=0\n");
    murivo::IniProfileFile profile(ini);
    // A value with a line break would turn into a second key line.
    EXPECT_FALSE(
        profile.WriteStrings("WallPaper", {{"Random", "1"}, {"Folder 00", "a\nRandom=5"}}));
    // Random=1 is valid and comes first, so finding 0 shows that one bad entry stops the whole
    // call.
    EXPECT_EQ(TestFolder::Read(ini), "[WallPaper]\nRandom=0\n");
    EXPECT_EQ(profile.GetString("WallPaper", "Random", ""), "0");
}

TEST(IniWriteFailure, UnwritableFolderWritesNothing) {
    TestFolder dir;
    // A regular file as parent folder blocks root too, which permission bits would not.
    auto blocked = dir.Write("file-not-folder", "x");
    murivo::IniProfileFile profile(blocked / "murivo.ini");
    EXPECT_FALSE(profile.WriteStrings("WallPaper", {{"Random", "1"}}));
    EXPECT_EQ(TestFolder::Read(blocked), "x");
}

TEST(IniWriteAtomic, LeavesNoTemporaryFileAndKeepsALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a right that Windows users do not have by default";
#endif
    TestFolder dir;
    auto real = dir.Write("real.ini", "[WallPaper]\nRandom=0\n");
    auto link = dir / "murivo.ini";
    std::filesystem::create_symlink(real, link);
    murivo::IniProfileFile profile(link);
    ASSERT_TRUE(profile.WriteStrings("WallPaper", {{"Random", "1"}}));
    // Renaming a new file over the link itself would leave a regular file here and the old text in
    // real.ini.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TestFolder::Read(real), "[WallPaper]\nRandom=1\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // Just real.ini and the link; a leftover temporary file would make three.
    EXPECT_EQ(files, 2);
}

} // namespace
