// Settings files that are not what they seem, and saves that must not lose anything. These are
// the rules of our own profile layer; the Windows build uses the system's profile functions.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OrdinaryUser.h"
#include "TestFolder.h"
#include "settings/DataStore.h"
#include "settings/IniProfileFile.h"

namespace fs = std::filesystem;

namespace {

// Puts the settings into one string, so a single comparison covers them all. Defaults give
// "0|1---": count 0, no folders, interval type 1 and three flags off. The count is printed apart
// from the folders, so a mismatch between the two shows.
std::string Describe(const CDataStore& s) {
    std::string out = std::to_string(s.m_nFolderCount) + "|";
    for (const auto& folder : s.m_folders)
        out += folder + "|";
    return out + std::to_string(s.m_nIntervalType) + (s.m_bRandom ? "R" : "-") +
           (s.m_bStartOnBooting ? "B" : "-") + (s.m_bSetupOnStart ? "S" : "-");
}

// Reads the file into a new store, so nothing from an earlier store can hide what is really on
// disk.
CDataStore LoadedFrom(const fs::path& ini) {
    CDataStore store(ini);
    store.Load();
    return store;
}

// lstat neither follows a link nor opens the pipe; opening a FIFO for reading could block until a
// writer comes.
bool IsFifo(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST(SettingsFileType, NotARegularFileReadsAsDefaultsAndIsKept) {
    TestFolder dir;
    const fs::path folder = dir.Mkdir("folder.ini");
    const fs::path fifo = dir / "fifo.ini";
    // Nobody ever writes to this pipe, so a plain blocking open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = dir / "zero.ini";
    // /dev/zero has no end: reading until end of file would never finish.
    fs::create_symlink("/dev/zero", zero);
    for (const fs::path& ini : {folder, fifo, zero}) {
        testing::internal::CaptureStderr();
        CDataStore store = LoadedFrom(ini); // no abort, no endless read, no blocking open
        // Ends the capture begun above; it has to be closed in each round before the next one
        // starts.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Describe(store), "0|1---") << ini;
        EXPECT_NE(said.find(ini.string() + " is not a regular file"), std::string::npos) << said;
    }
    // A save never replaces them (a link to a device is not tried: its target would be the
    // device itself).
    for (const fs::path& ini : {folder, fifo}) {
        CDataStore store(ini);
        EXPECT_FALSE(store.Save()) << ini;
        EXPECT_EQ(store.m_saveError.kind, murivo::ProfileError::Kind::kNotAFile) << ini;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(IsFifo(fifo));
}

TEST(SettingsFileType, OversizedFileIsNotReadNorReplaced) {
    TestFolder dir;
    const fs::path ini = dir / "murivo.ini";
    {
        // The inner scope closes the stream, so the text is on disk before the file is resized.
        std::ofstream out(ini, std::ios::binary);
        out << "[WallPaper]\nFOLDER CNT=0\nIntervalType=4\n";
    }
    fs::resize_file(ini, murivo::IniProfileFile::kMaxFileSize + 1); // sparse: costs no disk
    testing::internal::CaptureStderr();
    CDataStore store = LoadedFrom(ini);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
    // The file starts with a valid IntervalType=4, so 4 here would mean that its beginning had
    // been read; 1 is the default.
    EXPECT_EQ(store.m_nIntervalType, 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(fs::file_size(ini), murivo::IniProfileFile::kMaxFileSize + 1);
}

// Files this user may not read or write: the save fails, says why and leaves them as they were.
TEST(SettingsFilePermissions, ProtectedFilesAreNeverReplaced) {
    TestFolder dir;
    const std::string kept = "; mine\n[Platform]\nWallpaper=x11\n[WallPaper]\nFOLDER CNT=0\n";
    // other-user.ini depends on its name: AsOrdinaryUser leaves files starting with "other-" to
    // root, so the mode lets the ordinary user read it but not write it.
    struct Case {
        const char* name;
        fs::perms mode;
        murivo::ProfileError::Kind expected;
    } cases[] = {
        {"unreadable.ini", fs::perms::owner_write, murivo::ProfileError::Kind::kUnreadable},
        {"readonly.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         murivo::ProfileError::Kind::kReadOnly},
        {"other-user.ini",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
             fs::perms::others_read,
         murivo::ProfileError::Kind::kReadOnly}};
    for (const Case& c : cases) {
        dir.Write(c.name, kept);
        fs::permissions(dir / c.name, c.mode);
    }
    // The body may run in a forked child, where a failed EXPECT would not reach this process, so
    // problems are collected as text and returned.
    const std::string outcome = murivo::AsOrdinaryUser(dir.Path(), [&] {
        std::string out;
        for (const Case& c : cases) {
            if (geteuid() != 0 && std::string(c.name) == "other-user.ini")
                continue; // only root can give a file to another user
            CDataStore store(dir / c.name);
            store.Load();
            store.m_nIntervalType = 5;
            const bool saved = store.Save();
            if (saved || store.m_saveError.kind != c.expected)
                out += std::string(c.name) + " saved or failed for another reason; ";
        }
        return out;
    });
    // The text is also non-empty when the child could not be set up or ended badly.
    EXPECT_EQ(outcome, "");
    for (const Case& c : cases) {
        // Makes unreadable.ini readable again, or an ordinary user could not compare its content.
        fs::permissions(dir / c.name, fs::perms::owner_all);
        EXPECT_EQ(TestFolder::Read(dir / c.name), kept) << c.name;
    }
}

TEST(SettingsFileLinks, SaveWritesThroughLinksAndKeepsThem) {
    TestFolder dir;
    dir.Mkdir("real");
    dir.Write("real/existing.ini", "; note\n");
    // Relative targets are resolved from the folder holding the link, not from the working
    // directory.
    fs::create_symlink("real/existing.ini", dir / "to-existing.ini");
    fs::create_symlink("real/absent.ini", dir / "dangling.ini");
    fs::create_symlink("dangling.ini", dir / "chain.ini"); // a link to the dangling link
    // chain.ini leads through dangling.ini to real/absent.ini, which does not exist yet, so this
    // save has to create the file at the far end.
    for (const char* name : {"to-existing.ini", "chain.ini"}) {
        CDataStore store(dir / name);
        store.m_nIntervalType = 3;
        ASSERT_TRUE(store.Save()) << name << murivo::DescribeProfileError(store.m_saveError);
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(LoadedFrom(dir / name).m_nIntervalType, 3) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ini"));
    // The store never loaded this file, yet its note must survive with the new section after it.
    // rfind from position 0 tests for a prefix only.
    EXPECT_EQ(TestFolder::Read(dir / "real/existing.ini").rfind("; note\n[WallPaper]\n", 0), 0u);
    EXPECT_EQ(LoadedFrom(dir / "real/absent.ini").m_nIntervalType, 3);
}

TEST(SettingsFileTemporaries, SaveLeavesNoTemporaryFileBehind) {
    TestFolder dir;
    // What killed saves leave: mkstemp names of this file; other names are not ours.
    for (const char* name : {".murivo.ini.AbC123", ".murivo.ini.zzzzzz"})
        dir.Write(name, "[WallPaper]\nhalf a");
    // Near misses: a suffix of four characters instead of six, another file's name, and a name
    // without the leading dot.
    for (const char* name : {".murivo.ini.keep", ".other.ini.AbC123", "murivo.ini.AbC123x"})
        dir.Write(name);
    CDataStore store(dir / "murivo.ini");
    ASSERT_TRUE(store.Save());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".murivo.ini.keep", ".other.ini.AbC123",
                                               "murivo.ini", "murivo.ini.AbC123x"}));
}

TEST(SettingsFolderNames, NamesTheFileCannotKeepAreRefusedOrIgnored) {
    TestFolder dir;
    const std::string pics = dir.Mkdir("pics").string();
    // The reader would see only the part before a NUL, which names an existing folder.
    dir.Write("murivo.ini", "[WallPaper]\nFOLDER CNT=2\nFolder 00=" + pics + std::string("\0x", 2) +
                                "\nFolder 01=" + pics + "\n");
    // FOLDER CNT says 2 but one folder is expected: the name holding a NUL gives no entry.
    EXPECT_EQ(LoadedFrom(dir / "murivo.ini").m_folders, std::vector<std::string>{pics});

    const std::string before = TestFolder::Read(dir / "murivo.ini");
    // Written as it stands, the first name would add a Folder 05 line of its own to the file.
    struct Case {
        std::string folder;
        murivo::FolderNameProblem problem;
    } cases[] = {{pics + "\nFolder 05=/etc", murivo::FolderNameProblem::kLineBreak},
                 {pics + "\r", murivo::FolderNameProblem::kLineBreak},
                 {pics + " ", murivo::FolderNameProblem::kEdgeBlank},
                 {"\t" + pics, murivo::FolderNameProblem::kEdgeBlank},
                 {pics + std::string("\0", 1), murivo::FolderNameProblem::kNul},
                 {pics + "/a b", murivo::FolderNameProblem::kNone}};
    for (const Case& c : cases) {
        EXPECT_EQ(murivo::CheckFolderName(c.folder), c.problem) << c.folder;
        if (c.problem == murivo::FolderNameProblem::kNone)
            continue;
        CDataStore store(dir / "murivo.ini");
        // The fields are set directly, without the editor's checks, so Save itself has to refuse.
        // The good folder comes first, so an unchanged file also shows that nothing was written in
        // part.
        store.m_folders = {pics, c.folder};
        store.m_nFolderCount = 2;
        EXPECT_FALSE(store.Save()) << c.folder;
        EXPECT_EQ(store.m_saveError.kind, murivo::ProfileError::Kind::kBadValue);
        EXPECT_EQ(TestFolder::Read(dir / "murivo.ini"), before);
    }
}

// Whatever IniDocument::Parse accepts comes back as saved, however the file started.
TEST(SettingsRoundTrip, FilesStartingWithTwoByteOrderMarks) {
    TestFolder dir;
    const std::string pics = dir.Mkdir("pics").string();
    const std::string old = dir.Mkdir("old").string();
    const std::string body =
        "[WallPaper]\r\nFOLDER CNT=1\r\nFolder 00=" + old + "\r\nIntervalType=2\r\nRandom=0\r\n";
    std::string utf16 = "\xFF\xFE";
    // Builds little-endian UTF-16 by putting a zero byte after each character, which is right only
    // while body is plain ASCII. The braces make a string of two characters.
    for (char c : body)
        utf16 += std::string{c, '\0'};
    // Three starts: the UTF-8 mark twice, the UTF-8 mark before real UTF-16 text, and the UTF-8
    // mark before a UTF-16 mark followed by single-byte text.
    for (const std::string& start : {"\xEF\xBB\xBF\xEF\xBB\xBF" + body, "\xEF\xBB\xBF" + utf16,
                                     "\xEF\xBB\xBF\xFF\xFE" + body}) {
        dir.Write("murivo.ini", start);
        CDataStore store = LoadedFrom(dir / "murivo.ini");
        // Folder, interval type and random flag all differ from the old body, so a value left over
        // from it would show after reloading.
        store.m_folders = {pics};
        store.m_nFolderCount = 1;
        store.m_nIntervalType = 6;
        store.m_bRandom = true;
        ASSERT_TRUE(store.Save());
        const std::string saved = TestFolder::Read(dir / "murivo.ini");
        CDataStore again = LoadedFrom(dir / "murivo.ini");
        EXPECT_EQ(Describe(again), Describe(store)) << saved;
        // Saving again without changes must give the same bytes, so repeated saves neither gather
        // nor lose marks or lines.
        ASSERT_TRUE(again.Save());
        EXPECT_EQ(TestFolder::Read(dir / "murivo.ini"), saved);
    }
}

} // namespace

#endif
