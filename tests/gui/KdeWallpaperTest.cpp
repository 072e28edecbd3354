// KdeWallpaper: the string literals of its script (run in a real JavaScript engine, node) and its
// failures when there is no Plasma.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PrivateBus.h"
#include "TestFolder.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/ProgramRun.h"

using murivo::KdeWallpaper;
using murivo::PrivateBus;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool HaveNode() {
    static const bool found = [] {
        std::string version;
        return murivo::RunProgram({"node", "--version"}, 10s, &version).Succeeded();
    }();
    return found;
}

// What node makes of a JavaScript array of strings: each string's UTF-16 code units,
// comma-separated, one line per string.
std::string NodeCodeUnits(const fs::path& dir, const QString& arrayExpression) {
    const fs::path file = dir / "expression.js";
    std::ofstream(file, std::ios::binary) << arrayExpression.toStdString();
    std::string output;
    const auto run =
        murivo::RunProgram({"node", "-e",
                            "const all = eval(require('fs').readFileSync(process.argv[1], 'utf8'));"
                            "process.stdout.write(all.map(s => Array.from({length: s.length},"
                            " (_, i) => s.charCodeAt(i)).join()).join('\\n'))",
                            file.native()},
                           10s, &output);
    return run.Succeeded() ? output : "node failed";
}

std::string CodeUnits(const QString& text) {
    std::string out;
    for (const QChar c : text)
        out += (out.empty() ? "" : ",") + std::to_string(c.unicode());
    return out;
}

TEST(KdeScriptTest, StringLiteralHoldsAnyTextExactly) {
    if (!HaveNode())
        GTEST_SKIP() << "node is not installed";
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const QString texts[] = {
        QStringLiteral("plain /path/a.jpg"),
        QStringLiteral("quotes ' and \" and \\ backslash \\\\ \\n"),
        QStringLiteral("line\nbreak\rreturn\ttab"),
        QString::fromUtf16(u"js line ends \u2028 and \u2029"),
        QString::fromUtf16(u"controls \u0001\u001f\u007f\u0000end"),
        QStringLiteral("</script> ${x} `tick` \"; throw 1; \""),
        QString::fromUtf16(u"바다 \U0001F30A"),
        QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"),
    };
    QStringList literals;
    std::string expected;
    for (const QString& text : texts) {
        const QString literal = KdeWallpaper::JsStringLiteral(text);
        for (const QChar c : literal) {
            EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                << "raw character " << int(c.unicode()) << " in " << literal.toStdString();
        }
        literals << literal;
        expected += (expected.empty() ? "" : "\n") + CodeUnits(text);
    }
    // One literal per line, as they would stand in a script.
    EXPECT_EQ(NodeCodeUnits(dir.Path(), "[\n" + literals.join(",\n") + "\n]"), expected);
}

TEST(KdeScriptTest, EachDesktopTakesThePictureOfTheMonitorAtItsScreensCorner) {
    if (!HaveNode())
        GTEST_SKIP() << "node is not installed";
    TestFolder dir;
    // Plasma's scripting objects as the real shell shows them: screen -1 is a desktop on no
    // screen, one desktop uses another wallpaper plugin.
    const std::string stubs =
        "const written = [];\n"
        "function desk(screen, plugin) { return { screen: screen, wallpaperPlugin: plugin,\n"
        "    writeConfig: function (key, value) { written.push(screen + '=' + value); } }; }\n"
        "function desktops() { return [desk(0, 'org.kde.image'), desk(1, 'org.kde.image'),\n"
        "    desk(2, 'org.kde.color'), desk(-1, 'org.kde.image')]; }\n"
        "function screenGeometry(s) { return [{x: 0, y: 0}, {x: 640, y: 0}, {x: 0, y: 400}][s]; "
        "}\n";
    const QString script =
        KdeWallpaper::ScriptForEach({{640, 0, QStringLiteral("file:///p/right's.jpg")},
                                     {0, 0, QStringLiteral("file:///p/left.jpg")}});
    const fs::path file = dir.Path() / "each.js";
    std::ofstream(file, std::ios::binary)
        << stubs << script.toStdString() << "\nprocess.stdout.write(written.join('\\n'));\n";
    std::string output;
    ASSERT_TRUE(murivo::RunProgram({"node", file.native()}, 10s, &output).Succeeded());
    EXPECT_EQ(output, "0=file:///p/left.jpg\n1=file:///p/right's.jpg\n-1=file:///p/right's.jpg");
}

// What the script does to real desktops is checked on the real plasmashell (e2e
// test_plasma_desktop.py); here only what needs no Plasma at all.
TEST(KdeWallpaperTest, FailsWithoutPlasmaOrWithoutThePicture) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    PrivateBus bus;
    ASSERT_TRUE(bus.IsValid()) << "dbus-daemon did not start";
    const fs::path picture = dir.Path() / "a.jpg";
    std::ofstream(picture) << "picture";
    EXPECT_FALSE(KdeWallpaper(bus.Connect(), 5'000).Apply(picture)) << "no Plasma on the bus";
    EXPECT_FALSE(KdeWallpaper(bus.Connect(), 5'000).Apply(dir.Path() / "missing.jpg"));
}

} // namespace
