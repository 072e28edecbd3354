// The autostart entry of Linux desktops (platform/linux/AutoStartEntry.cpp); the Windows record
// is tested in tests/windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopEntryValue.h"
#include "TestFolder.h"
#include "platform/AppRegistration.h"
#include "platform/AutoStart.h"
#include "platform/DesktopEntryExec.h"
#include "settings/IniLocation.h"

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

namespace {

// The autostart folder lives in a private XDG_CONFIG_HOME for each test.
class AutoStartTest : public ::testing::Test {
protected:
    TestFolder dir;
    fs::path config = dir.Mkdir("config");
    fs::path entry = config / "autostart" / "net.murivo.Murivo.desktop";
    fs::path data = dir.Mkdir("data"); // XDG_DATA_HOME, for the menu entry
    std::optional<std::string> saved, savedData;

    static void Restore(const char* variable, const std::optional<std::string>& value) {
        if (value)
            setenv(variable, value->c_str(), 1);
        else
            unsetenv(variable);
    }
    void SetUp() override {
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            saved = value;
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            savedData = value;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override {
        murivo::SetIniPathOverride({});
        Restore("XDG_CONFIG_HOME", saved);
        Restore("XDG_DATA_HOME", savedData);
    }

    // Keys of the entry in file order, after checking it is the one group a launcher expects.
    static std::vector<std::pair<std::string, std::string>> ReadEntry(const fs::path& file) {
        std::istringstream in(TestFolder::Read(file));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "[Desktop Entry]");
        std::vector<std::pair<std::string, std::string>> keys;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            EXPECT_NE(eq, std::string::npos) << line;
            if (eq != std::string::npos)
                keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        return keys;
    }

    // Keys of an entry's [Desktop Entry] group, which its action groups follow.
    static std::vector<std::pair<std::string, std::string>> MainGroup(const fs::path& file) {
        std::istringstream in(TestFolder::Read(file));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "[Desktop Entry]");
        std::vector<std::pair<std::string, std::string>> keys;
        while (std::getline(in, line) && !line.empty() && line[0] != '[') {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        return keys;
    }

    // The command a launcher runs for the entry's Exec value, read the way the desktop entry
    // rules read it: value escapes first, then the quoting, then %% becomes %.
    static std::optional<Words> LaunchedCommand(const fs::path& file) {
        for (const auto& [key, value] : ReadEntry(file)) {
            if (key != "Exec")
                continue;
            auto words = murivo::SplitWords(murivo::UnescapeValue(value));
            if (!words)
                return std::nullopt;
            return murivo::ExpandFieldCodes(*words, "/not/a/file");
        }
        return std::nullopt;
    }
};

TEST_F(AutoStartTest, EntryStartsExactlyTheExecutableWhateverItsPath) {
    const std::vector<std::string> paths = {
        "/usr/bin/murivo",
        "/opt/Murivo App/bin/murivo",
        "/home/u/\"quoted\" and 'single'/murivo",
        "/tmp/100% %f %u %%/murivo",
        "/tmp/$HOME $(touch PWNED) ${X}/murivo",
        "/tmp/`id`/murivo",
        "/tmp/back\\slash\\/trailing\\\\/murivo",
        "/tmp/tab\there;semi&amp=eq#hash/murivo",
        "/tmp/line\nbreak/murivo",
        "/home/사용자/새 폴더/무리보",
    };
    for (const std::string& path : paths) {
        ASSERT_TRUE(murivo::RegisterAutoStart(path)) << path;
        const auto command = LaunchedCommand(entry);
        ASSERT_TRUE(command.has_value()) << path;
        EXPECT_EQ(*command, Words{path});
    }
}

TEST_F(AutoStartTest, AProgramWithItsOwnSettingsFileStartsWithItAtLogIn) {
    const struct {
        fs::path named;
        std::string expected;
    } cases[] = {
        {"/home/u/my murivo.ini", "/home/u/my murivo.ini"},
        {"/tmp/\"q\" $HOME 100%/m.ini", "/tmp/\"q\" $HOME 100%/m.ini"},
        // Named relative to where it ran: the log-in starts elsewhere.
        {"rel/m.ini", (fs::current_path() / "rel/m.ini").string()},
    };
    for (const auto& c : cases) {
        murivo::SetIniPathOverride(c.named);
        ASSERT_TRUE(murivo::RegisterAutoStart("/opt/Murivo App/murivo")) << c.named;
        EXPECT_EQ(LaunchedCommand(entry),
                  (Words{"/opt/Murivo App/murivo", "--config", c.expected}));
    }
    murivo::SetIniPathOverride("/tmp/\xff\xfe.ini");
    EXPECT_FALSE(murivo::RegisterAutoStart("/usr/bin/murivo"));
    murivo::SetIniPathOverride({});
    ASSERT_TRUE(murivo::RegisterAutoStart("/usr/bin/murivo"));
    EXPECT_EQ(LaunchedCommand(entry), Words{"/usr/bin/murivo"});
}

TEST_F(AutoStartTest, EntryNamesTheProgramAndOverwritesAnEarlierOne) {
    ASSERT_TRUE(murivo::RegisterAutoStart("/old/place/murivo"));
    ASSERT_TRUE(murivo::RegisterAutoStart("/new/place/murivo"));
    const auto keys = ReadEntry(entry);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Type", "Application"},       {"Name", "Murivo"},    {"Exec", "\"/new/place/murivo\""},
        {"Icon", "net.murivo.Murivo"}, {"Terminal", "false"}, {"X-GNOME-Autostart-enabled", "true"},
    };
    EXPECT_EQ(keys, expected);
    // Only the entry itself is left in the folder: no temporary file.
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(entry.parent_path()))
        files.push_back(item.path());
    EXPECT_EQ(files, std::vector<fs::path>{entry});
}

TEST_F(AutoStartTest, PathsAnEntryCannotHoldAreRefused) {
    for (const std::string& path : {std::string(""), std::string("relative/murivo"),
                                    std::string("/tmp/not-utf8-\xff\xfe/murivo")}) {
        EXPECT_FALSE(murivo::RegisterAutoStart(path)) << path;
        EXPECT_FALSE(fs::exists(entry)) << path;
    }
}

// The menu entry of --register is written by the same rules: it refuses the same paths.
TEST_F(AutoStartTest, TheMenuEntryRefusesThePathsTheAutostartEntryRefuses) {
    const fs::path menuEntry = murivo::ApplicationEntryPath();
    EXPECT_EQ(menuEntry, data / "applications" / "net.murivo.Murivo.desktop");
    for (const std::string& path :
         {std::string("relative/murivo"), std::string("/tmp/not-utf8-\xff\xfe/murivo"),
          std::string("/tmp/overlong-\xc0\xaf/murivo")}) {
        EXPECT_FALSE(murivo::RegisterApplication(path)) << path;
        EXPECT_FALSE(fs::exists(menuEntry)) << path;
    }
    ASSERT_TRUE(murivo::RegisterApplication("/opt/Murivo App/murivo"));
    ASSERT_TRUE(murivo::RegisterAutoStart("/opt/Murivo App/murivo"));
    // Every key of the autostart entry but its own says the same in the menu entry's main group,
    // the command included.
    const auto menuKeys = MainGroup(menuEntry);
    for (const auto& key : ReadEntry(entry)) {
        if (key.first == "X-GNOME-Autostart-enabled")
            continue;
        EXPECT_NE(std::find(menuKeys.begin(), menuKeys.end(), key), menuKeys.end())
            << key.first << "=" << key.second;
    }
}

TEST_F(AutoStartTest, UnwritableAutostartFolderFailsAndLeavesNothingBehind) {
    // A file where the folder should be: nothing can be created in it.
    dir.Write("config/autostart", "not a folder");
    EXPECT_FALSE(murivo::RegisterAutoStart("/usr/bin/murivo"));
    EXPECT_EQ(TestFolder::Read(config / "autostart"), "not a folder");

    // A folder in the entry's place: the rename fails, and the temporary file goes again.
    fs::remove(config / "autostart");
    dir.Write("config/autostart/net.murivo.Murivo.desktop/keep", "x");
    EXPECT_FALSE(murivo::RegisterAutoStart("/usr/bin/murivo"));
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(entry.parent_path()))
        files.push_back(item.path());
    EXPECT_EQ(files, std::vector<fs::path>{entry});
}

TEST_F(AutoStartTest, UnregisterRemovesTheEntryAndAMissingOneIsNoError) {
    ASSERT_TRUE(murivo::RegisterAutoStart("/usr/bin/murivo"));
    EXPECT_TRUE(murivo::UnregisterAutoStart());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(murivo::UnregisterAutoStart()); // entry already gone
    fs::remove(entry.parent_path());
    EXPECT_TRUE(murivo::UnregisterAutoStart()); // not even the folder exists

    // What cannot be removed is reported: it would still start the program.
    dir.Write("config/autostart/net.murivo.Murivo.desktop/keep", "x");
    EXPECT_FALSE(murivo::UnregisterAutoStart());
}

TEST_F(AutoStartTest, EntryLivesInTheConfigHomeOrInHomeDotConfig) {
    EXPECT_EQ(murivo::AutoStartEntryPath(), entry);
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home != nullptr && *home == '/');
    EXPECT_EQ(murivo::AutoStartEntryPath(),
              fs::path(home) / ".config/autostart/net.murivo.Murivo.desktop");
}

} // namespace
