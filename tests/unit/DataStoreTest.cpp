/*
 * Checks how CDataStore turns the [WallPaper] section of a settings file into a folder list and
 * options, and back again. A test typically writes a file and inspects the store's public fields
 * after Load, or fills those fields and compares the file after Save. Whoever fills them must keep
 * m_nFolderCount equal to the size of m_folders. Load drops folders that do not exist, so the
 * tests create real ones on disk. The last test covers the interval labels and needs no file.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "settings/DataStore.h"
#include "settings/IniProfileFile.h"
#include "settings/IntervalOptions.h"

namespace {

class DataStoreTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in order of declaration, and the paths
    // below are built from it.
    TestFolder dir;
    // Only a name at this point; the file exists once a test writes it or a store saves it.
    std::filesystem::path ini = dir / "murivo.ini";
    std::string pics = dir.Mkdir("pics").string();
    std::string more = dir.Mkdir("more pics").string();
    std::string third = dir.Mkdir("third").string();

    // Each call replaces the whole settings file, so one test can load several texts in turn.
    CDataStore Loaded(const std::string& text) {
        dir.Write("murivo.ini", text);
        CDataStore store(ini);
        store.Load();
        return store;
    }
};

TEST_F(DataStoreTest, NoFileGivesTheConstructorValues) {
    CDataStore store(ini);
    store.Load();
    EXPECT_EQ(store.m_nFolderCount, 0);
    EXPECT_TRUE(store.m_folders.empty());
    EXPECT_EQ(store.m_nIntervalType, 1);
    EXPECT_FALSE(store.m_bRandom);
    EXPECT_FALSE(store.m_bStartOnBooting);
    EXPECT_FALSE(store.m_bSetupOnStart);
}

// A count of 0 and a missing count line must act alike: no folders, but every option in the file
// is still read.
TEST_F(DataStoreTest, ZeroOrAbsentCountStillReadsTheOptionsTheFileHolds) {
    for (const char* count : {"FOLDER CNT=0\n", ""}) {
        CDataStore store = Loaded(std::string("[WallPaper]\n") + count +
                                  "IntervalType=5\nRandom=1\nStartOnBooting=1\nSetupOnStart=1\n");
        EXPECT_EQ(store.m_nIntervalType, 5) << count;
        EXPECT_TRUE(store.m_bRandom && store.m_bStartOnBooting && store.m_bSetupOnStart) << count;
    }
    // Keys the file does not hold keep the store's values (a fresh store's: type 1, all off).
    CDataStore store = Loaded("[WallPaper]\nFOLDER CNT=0\nRandom=1\n");
    EXPECT_EQ(store.m_nIntervalType, 1);
    EXPECT_TRUE(store.m_bRandom);
    EXPECT_FALSE(store.m_bStartOnBooting || store.m_bSetupOnStart);
}

// Folder 00 names a real folder, so only the negative count keeps it out. The store's count
// becomes 0, not -2, and so agrees with the empty list, as Save demands.
TEST_F(DataStoreTest, NegativeCountReadsNoFolderButTheOptions) {
    CDataStore store = Loaded("[WallPaper]\nFOLDER CNT=-2\nFolder 00=" + pics +
                              "\nIntervalType=4\nRandom=0\nSetupOnStart=0\n");
    EXPECT_EQ(store.m_nFolderCount, 0);
    EXPECT_EQ(store.m_nIntervalType, 4);
    EXPECT_FALSE(store.m_bRandom);
}

// The second folder is first left out of the file and then named but not on disk. Either way the
// list closes up and the count drops from 3 to 2.
TEST_F(DataStoreTest, MissingAndDeletedFoldersAreDropped) {
    for (const std::string& second :
         {std::string(""), "Folder 01=" + (dir / "gone").string() + "\n"}) {
        CDataStore store = Loaded("[WallPaper]\nFOLDER CNT=3\nFolder 00=" + pics + "\n" + second +
                                  "Folder 02=" + third + "\n");
        EXPECT_EQ(store.m_folders, (std::vector<std::string>{pics, third}));
        EXPECT_EQ(store.m_nFolderCount, 2);
    }
}

TEST_F(DataStoreTest, FoldersAfterMissingOnesInTheSameParentAreStillFound) {
    // Runs of missing folders, in a missing parent and in one that exists, between real ones.
    const std::string real = dir.Mkdir("real/kept").string();
    const std::string later = dir.Mkdir("real/later").string();
    const std::string gone = (dir / "gone").string();
    // A missing folder must not rule out others near it: no1 and no2 are absent from pics, yet
    // pics itself comes last and has to be kept.
    const std::vector<std::string> values = {gone + "/a",   gone + "/b", gone + "/c",
                                             real,          gone + "/d", pics + "/no1",
                                             pics + "/no2", later,       pics};
    std::string text = "[WallPaper]\nFOLDER CNT=" + std::to_string(values.size()) + "\n";
    for (size_t i = 0; i < values.size(); ++i)
        text += murivo::FolderKey(static_cast<int>(i)) + "=" + values[i] + "\n";
    // Of the nine entries the three real ones remain, in file order.
    EXPECT_EQ(Loaded(text).m_folders, (std::vector<std::string>{real, later, pics}));
}

// With a count above zero, a missing option takes a default that differs from the constructor's:
// Random and SetupOnStart come out on here, but off when the file is missing or its count is 0.
TEST_F(DataStoreTest, AbsentOptionKeysTakeTheFileDefaults) {
    CDataStore store = Loaded("[WallPaper]\nFOLDER CNT=1\nFolder 00=" + pics + "\n");
    EXPECT_EQ(store.m_nIntervalType, 1);
    EXPECT_TRUE(store.m_bRandom);
    EXPECT_FALSE(store.m_bStartOnBooting);
    EXPECT_TRUE(store.m_bSetupOnStart);
}

// Keys already in the file are replaced where they stand, and the options it lacks go to the end
// of the section. Folder 02 to 04 are left in the file although the saved count is 2.
TEST_F(DataStoreTest, SaveWritesTheKeysInOrderAndKeepsTheRest) {
    dir.Write("murivo.ini", "; my notes\n[Platform]\nWallpaper=x11\n[WallPaper]\nFOLDER CNT=5\n"
                            "Folder 00=a\nFolder 01=b\nFolder 02=c\nFolder 03=d\nFolder 04=e\n");
    CDataStore store(ini);
    store.m_folders = {pics, more};
    store.m_nFolderCount = 2;
    store.m_nIntervalType = 3;
    store.m_bRandom = true;
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(TestFolder::ReadText(ini),
              "; my notes\n[Platform]\nWallpaper=x11\n[WallPaper]\nFOLDER CNT=2\nFolder 00=" +
                  pics + "\nFolder 01=" + more +
                  "\nFolder 02=c\nFolder 03=d\nFolder 04=e\nIntervalType=3\nRandom=1\n"
                  "StartOnBooting=0\nSetupOnStart=0\n");
    CDataStore again(ini);
    again.Load();
    EXPECT_EQ(again.m_folders, (std::vector<std::string>{pics, more}));
}

// The starting file has CRLF line ends, keys out of order and a second section, so both replacing
// and inserting are compared.
TEST_F(DataStoreTest, SaveEqualsWritingTheKeysOneByOne) {
    const std::string start = "[WallPaper]\r\nRandom=1\r\nFolder 01=x\r\n\r\n[Other]\r\nk=v\r\n";
    dir.Write("murivo.ini", start);
    auto single = dir.Write("single.ini", start);
    CDataStore store(ini);
    store.m_folders = {pics, more, third};
    store.m_nFolderCount = 3;
    store.m_nIntervalType = 10;
    store.m_bSetupOnStart = true;
    ASSERT_TRUE(store.Save());

    const murivo::ProfileFile::Entries keys = {{"FOLDER CNT", "3"},     {"Folder 00", pics},
                                               {"Folder 01", more},     {"Folder 02", third},
                                               {"IntervalType", "10"},  {"Random", "0"},
                                               {"StartOnBooting", "0"}, {"SetupOnStart", "1"}};
    // Writes the keys in the order Save uses. The order matters, because keys the file does not
    // hold yet are added as they arrive.
    for (const auto& entry : keys)
        ASSERT_TRUE(murivo::OpenProfileFile(single)->WriteStrings("WallPaper", {entry}));
    // Compares raw bytes instead of ReadText, so a difference in line ends or encoding fails as
    // well.
    EXPECT_EQ(TestFolder::Read(ini), TestFolder::Read(single));
}

// All four options are written even when there is no folder, so the reloaded values do not rest on
// defaults.
TEST_F(DataStoreTest, EmptyListSavesZeroAndTheOptions) {
    CDataStore store(ini);
    store.m_bRandom = true;
    store.m_nIntervalType = 7;
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(
        TestFolder::ReadText(ini),
        "[WallPaper]\nFOLDER CNT=0\nIntervalType=7\nRandom=1\nStartOnBooting=0\nSetupOnStart=0\n");
    CDataStore fresh(ini);
    fresh.Load();
    EXPECT_EQ(fresh.m_nIntervalType, 7);
    EXPECT_TRUE(fresh.m_bRandom);
    EXPECT_FALSE(fresh.m_bStartOnBooting || fresh.m_bSetupOnStart);
}

// The count is a field of its own and can drift from the list. Here it says 2 while the list is
// empty, and Save must refuse before it creates a file.
TEST_F(DataStoreTest, CountThatDisagreesWithTheListWritesNothing) {
    CDataStore store(ini);
    store.m_nFolderCount = 2;
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(DataStoreTest, HostileCountDoesNotHang) {
    // A loop over every index up to the count, or up to the highest key, or a scan of the
    // section for each key read, would not end within the test's time limit.
    std::string junk;
    // With this many unrelated keys, searching the whole section again for each key becomes too
    // slow to pass.
    for (int i = 0; i < 20000; ++i)
        junk += "Other " + std::to_string(i) + "=x\n";
    CDataStore store = Loaded("[WallPaper]\nFOLDER CNT=2147483647\nFolder 00=" + pics + "\n" +
                              junk + "Folder 02=" + third + "\nFolder 5=" + more +
                              "\nFolder 999999999=" + more + "\nIntervalType=2\n");
    // The gap at index 1 does not end the search, as Folder 02 is still found. The folder named
    // under both "Folder 5" and "Folder 999999999" is expected just once.
    EXPECT_EQ(store.m_folders, (std::vector<std::string>{pics, third, more}));
    EXPECT_EQ(store.m_nIntervalType, 2);
}

// With 150 folders the index outgrows the two digits seen in "Folder 00".
TEST_F(DataStoreTest, MoreThanAHundredFoldersRoundTrip) {
    CDataStore store(ini);
    for (int i = 0; i < 150; ++i)
        store.m_folders.push_back(dir.Mkdir("f" + std::to_string(i)).string());
    store.m_nFolderCount = 150;
    ASSERT_TRUE(store.Save());
    // The line breaks on both sides make the match cover a whole line, not part of a longer key or
    // path.
    EXPECT_NE(TestFolder::ReadText(ini).find("\nFolder 100=" + store.m_folders[100] + "\n"),
              std::string::npos);
    CDataStore again(ini);
    again.Load();
    EXPECT_EQ(again.m_folders, store.m_folders);
}

TEST_F(DataStoreTest, FolderNamesKeepTheirBytes) {
    // Mixes a lone byte E9, which is not valid UTF-8, with a UTF-8 character, brackets, a
    // semicolon, an equals sign and a final backslash. If one byte changed on the way, Load would
    // look for a folder that does not exist and drop it.
    std::string odd = dir.Mkdir("caf\xE9 \xEA\xB0\x80 [x] ;=\\").string();
    CDataStore store(ini);
    store.m_folders = {odd};
    store.m_nFolderCount = 1;
    ASSERT_TRUE(store.Save());
    CDataStore again(ini);
    again.Load();
    EXPECT_EQ(again.m_folders, std::vector<std::string>{odd});
}

// The type is not the position in the list: the first label has type 11 and the last has type 10.
// Code that needs one from the other has to go through the table.
TEST(IntervalTable, LabelsAndTypes) {
    std::vector<IntervalOption> options;
    BuildIntervalOptions(options);
    ASSERT_EQ(options.size(), 12u);
    EXPECT_EQ(options.front().label, "1초");
    EXPECT_EQ(options.front().type, 11);
    EXPECT_EQ(options.back().label, "프로그램 시작시점");
    EXPECT_EQ(options.back().type, 10);

    struct Case {
        std::string label;
        int expected;
    } cases[] = {{"1초", 11}, {"10초", 0}, {"24시간", 9}, {"프로그램 시작시점", 10},
                 {"", 6},     {"1초 ", 6}, {"10 초", 6},  {"1시간", 6}};
    for (const auto& c : cases) {
        CDataStore store;
        // Type 6 is set beforehand, so an expected 6 means the label was not found and the type
        // stayed as it was. Labels must match exactly: a trailing or inner space is enough to
        // miss.
        store.m_nIntervalType = 6;
        store.SetIntervalTypeByLabel(c.label);
        EXPECT_EQ(store.m_nIntervalType, c.expected) << c.label;
    }
    // The way back: each type in the table must give its own label, so no two options can share a
    // type.
    for (const auto& option : options) {
        CDataStore store;
        store.m_nIntervalType = option.type;
        std::string label;
        store.GetIntervalLabel(label);
        EXPECT_EQ(label, option.label);
    }
    // These types have no label, and the output string then keeps its old text. A caller that
    // passes a used string must be ready for that.
    for (int type : {12, -1}) {
        CDataStore store;
        store.m_nIntervalType = type;
        std::string label = "unchanged";
        store.GetIntervalLabel(label);
        EXPECT_EQ(label, "unchanged");
    }
}

} // namespace
