// KdeWallpaper: the script it sends (run in a real JavaScript engine, node) and the call to a
// stand-in Plasma shell on a private session bus.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PrivateBus.h"
#include "ScratchDir.h"
#include "TestProcess.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/ProgramRun.h"

using murivo::KdeWallpaper;
using murivo::test::PrivateBus;
using murivo::test::TestProcess;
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

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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
    murivo::test::ScratchDir dir;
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

class KdeWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveNode())
            GTEST_SKIP() << "node is not installed; the stand-in Plasma runs scripts with it";
        ASSERT_TRUE(m_dir.IsValid());
        ASSERT_TRUE(m_bus.IsValid()) << "dbus-daemon did not start";
        m_client = m_bus.Connect();
    }

    // Desktop 0 and 2 show a plain picture, desktop 1 a slideshow.
    void WriteDesktops(const char* plugin0 = "org.kde.image",
                       const char* plugin2 = "org.kde.image") {
        const QJsonObject oldImage{
            {"Wallpaper/org.kde.image/General", QJsonObject{{"Image", "file:///old.jpg"}}}};
        const QJsonArray desktops{
            QJsonObject{{"plugin", plugin0}, {"config", oldImage}},
            QJsonObject{{"plugin", "org.kde.slideshow"}, {"config", QJsonObject{}}},
            QJsonObject{{"plugin", plugin2}, {"config", QJsonObject{}}},
        };
        std::ofstream(m_dir.Path() / "state.json")
            << QJsonDocument(QJsonObject{{"desktops", desktops}, {"writes", QJsonArray{}}})
                   .toJson()
                   .toStdString();
    }

    void StartPlasma() {
        m_plasma = std::make_unique<TestProcess>(
            std::vector<std::string>{"/usr/bin/python3",
                                     (fs::path(__FILE__).parent_path() / "fake_plasmashell.py"),
                                     m_dir.Path().native()},
            std::vector<std::pair<std::string, std::optional<std::string>>>{
                {"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()}},
            (m_dir.Path() / "plasma.log").native());
        ASSERT_TRUE(m_bus.WaitForName(m_client, KdeWallpaper::kService));
    }

    QJsonObject State() const {
        return QJsonDocument::fromJson(
                   QByteArray::fromStdString(ReadAll(m_dir.Path() / "state.json")))
            .object();
    }
    QString ImageOf(int desktop) const {
        return State()["desktops"][desktop]["config"]["Wallpaper/org.kde.image/General"]["Image"]
            .toString();
    }
    // The values written to Image on one desktop, in order.
    QStringList WritesOf(int desktop) const {
        QStringList values;
        for (const QJsonValue write : State()["writes"].toArray()) {
            if (write[0].toInt() == desktop && write[2].toString() == "Image")
                values << write[3].toString();
        }
        return values;
    }

    fs::path Picture(const std::string& name) const {
        const fs::path path = m_dir.Path() / name;
        std::ofstream(path) << "picture";
        return path;
    }

    murivo::test::ScratchDir m_dir;
    PrivateBus m_bus;
    QDBusConnection m_client{QString()};
    std::unique_ptr<TestProcess> m_plasma;
};

TEST_F(KdeWallpaperTest, EveryImageDesktopGetsTheFileUrl) {
    WriteDesktops();
    StartPlasma();
    const fs::path picture = Picture("it's \"바다\" \\ #1\nnew line.jpg");
    EXPECT_TRUE(KdeWallpaper(m_bus.Connect()).Apply(picture));

    for (int desktop : {0, 2}) {
        const QString url = ImageOf(desktop);
        SCOPED_TRACE(url.toStdString());
        EXPECT_TRUE(url.startsWith("file:///"));
        EXPECT_FALSE(url.contains(' ') || url.contains('#') || url.contains('\n') ||
                     url.contains('"') || url.contains('\\'))
            << "not percent-encoded";
        EXPECT_EQ(QUrl::fromEncoded(url.toUtf8()).toLocalFile().toStdString(), picture.native());
    }
    EXPECT_TRUE(WritesOf(1).isEmpty()) << "the slideshow desktop is left alone";
}

TEST_F(KdeWallpaperTest, RepeatingThePathClearsItFirst) {
    WriteDesktops();
    StartPlasma();
    const fs::path picture = Picture("same.jpg");
    KdeWallpaper setter(m_bus.Connect());
    ASSERT_TRUE(setter.Apply(picture));
    ASSERT_TRUE(setter.Apply(picture));
    const QString url = ImageOf(0);
    // A value written again unchanged would not make Plasma reload the file.
    EXPECT_EQ(WritesOf(0), (QStringList{url, "", url}));
    EXPECT_EQ(ImageOf(2), url);
}

TEST_F(KdeWallpaperTest, FailsWhenPlasmaIsAbsentOrHasNoImageDesktop) {
    const fs::path picture = Picture("a.jpg");
    EXPECT_FALSE(KdeWallpaper(m_bus.Connect(), 5'000).Apply(picture)) << "no Plasma on the bus";

    WriteDesktops("org.kde.color", "org.kde.potd");
    StartPlasma();
    EXPECT_FALSE(KdeWallpaper(m_bus.Connect()).Apply(picture)) << "no desktop shows a picture";
    EXPECT_TRUE(State()["writes"].toArray().isEmpty());
    EXPECT_FALSE(KdeWallpaper(m_bus.Connect()).Apply(m_dir.Path() / "missing.jpg"));
}

} // namespace
