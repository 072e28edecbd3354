#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DesktopEntryValue.h"
#include "platform/DesktopEntryExec.h"
#include "platform/DesktopEntryTemplate.h"

namespace {

using Words = std::vector<std::string>;

struct Line {
    std::string group;
    std::string key;
    std::string value; // value escapes undone
};

std::vector<Line> ReadEntry(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << line;
        lines.push_back({group, line.substr(0, eq), murivo::UnescapeValue(line.substr(eq + 1))});
    }
    return lines;
}

// Every Exec of the entry and its actions starts exactly the executable, and TryExec names it,
// whatever the installation's folder holds.
TEST(DesktopEntryTemplate, EveryCommandStartsTheExecutableWhateverItsPath) {
    const std::vector<std::string> paths = {
        "/usr/bin/murivo",
        "/opt/my \"pre fix\"/bin/murivo",
        "/tmp/100% %f $HOME `id` back\\slash/murivo",
        "/home/사용자/새 폴더/murivo",
    };
    for (const std::string& path : paths) {
        const std::string entry = murivo::FillDesktopEntry(
            murivo::DesktopEntryTemplate(),
            std::filesystem::path(std::u8string(path.begin(), path.end())));
        EXPECT_EQ(entry.find('@'), std::string::npos) << entry;
        int commands = 0;
        bool tryExec = false;
        for (const Line& line : ReadEntry(entry)) {
            if (line.key == "TryExec") {
                EXPECT_EQ(line.value, path);
                tryExec = true;
            }
            if (line.key != "Exec")
                continue;
            ++commands;
            const auto words = murivo::SplitWords(line.value);
            ASSERT_TRUE(words.has_value()) << line.value;
            const Words command = murivo::ExpandFieldCodes(*words, "/not/a/file");
            ASSERT_FALSE(command.empty());
            EXPECT_EQ(command[0], path) << line.group;
            const Words expected =
                line.group == "Desktop Entry"
                    ? Words{path}
                    : Words{path, "--" + line.group.substr(line.group.rfind(' ') + 1)};
            EXPECT_EQ(command, expected) << line.group;
        }
        EXPECT_TRUE(tryExec);
        EXPECT_GT(commands, 1) << "the entry and its actions";
    }
}

} // namespace
