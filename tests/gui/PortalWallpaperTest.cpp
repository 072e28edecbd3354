// PortalWallpaper against a stand-in desktop portal on a private session bus.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PrivateBus.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "platform/linux/PortalWallpaper.h"

using murivo::PortalWallpaper;
using murivo::PrivateBus;
using murivo::TestProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each test gets its own folder and bus, but no portal until it calls StartPortal(). Members are
// destroyed in reverse order, so the portal process object goes before the bus, and the folder
// goes last.
class PortalWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.IsValid());
        ASSERT_TRUE(m_bus.IsValid()) << "dbus-daemon did not start";
        m_client = m_bus.Connect();
    }

    void StartPortal(const std::string& mode) {
        m_portal.reset(); // one portal at a time owns the name
        // The old owner must be off the bus first, or WaitForName() below could find its name
        // still registered and return before the new process is ready.
        ASSERT_TRUE(murivo::WaitUntil(
            [&] { return !m_client.interface()->isServiceRegistered(PortalWallpaper::kService); },
            5s));
        // The record file is the same for each portal a test starts, so Calls() spans restarts.
        m_portal = std::make_unique<TestProcess>(
            std::vector<std::string>{"/usr/bin/python3",
                                     (fs::path(__FILE__).parent_path() / "fake_portal.py"),
                                     Records().native(), mode},
            std::vector<std::pair<std::string, std::optional<std::string>>>{
                {"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()}},
            (m_dir.Path() / "portal.log").native());
        ASSERT_TRUE(m_bus.WaitForName(m_client, PortalWallpaper::kService));
    }

    fs::path Records() const { return m_dir.Path() / "calls.jsonl"; }

    // One JSON object is read per line. A missing file gives an empty list, which is how a test
    // sees that the portal was not called.
    std::vector<QJsonObject> Calls() const {
        std::vector<QJsonObject> calls;
        std::ifstream in(Records());
        for (std::string line; std::getline(in, line);)
            calls.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return calls;
    }

    fs::path Picture(const std::string& name, const std::string& content) const {
        const fs::path path = m_dir.Path() / name;
        std::ofstream(path) << content;
        return path;
    }

    TestFolder m_dir;
    PrivateBus m_bus;
    // QDBusConnection has no default constructor, so this is unconnected until SetUp() assigns the
    // real connection.
    QDBusConnection m_client{QString()};
    std::unique_ptr<TestProcess> m_portal;
};

TEST_F(PortalWallpaperTest, HandsOverTheOpenFileAndWaitsForTheAnswer) {
    StartPortal("ok");
    // Quotes, blanks, '#' and Hangul would suffer in a shell command or a carelessly built URL;
    // the path must come back byte for byte.
    const fs::path picture = Picture("it's a \"sky\" #1 바다.jpg", "sky pixels");
    EXPECT_TRUE(PortalWallpaper(m_bus.Connect(), 10s).Apply(picture));

    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["parent"].toString(), "");
    EXPECT_EQ(calls[0]["file"].toString().toStdString(), picture.native());
    EXPECT_EQ(calls[0]["content"].toString(), "sky pixels");
    const QJsonObject options = calls[0]["options"].toObject();
    // A missing key reads as undefined, which is not equal to false, so the option must really
    // have been sent.
    EXPECT_EQ(options["show-preview"], QJsonValue(false));
    EXPECT_EQ(options["set-on"].toString(), "background");
    EXPECT_FALSE(options["handle_token"].toString().isEmpty());
}

TEST_F(PortalWallpaperTest, OnlyResponseZeroIsSuccess) {
    const fs::path picture = Picture("a.jpg", "a");
    const struct {
        const char* mode;
        bool applied;
    } cases[] = {
        {"ok", true},       {"early", true}, // the answer came before the call returned
        {"own-path", true},                  // an older portal that picks its own request path
        {"cancel", false},  {"refuse", false}, {"silent", false}, // no answer within the timeout
    };
    for (const auto& c : cases) {
        StartPortal(c.mode);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(PortalWallpaper(m_bus.Connect(), 1s).Apply(picture), c.applied) << c.mode;
        // "silent" has to run into the 1 s timeout; the wider limit of 5 s still catches a wait
        // that ignores it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.mode;
    }
    // The failing modes are recorded too, so their false came after a call that did reach the
    // portal.
    EXPECT_EQ(Calls().size(), std::size(cases));
}

TEST_F(PortalWallpaperTest, FailsWithoutThePortalOrThePicture) {
    // Nothing owns the portal's name yet.
    EXPECT_FALSE(PortalWallpaper(m_bus.Connect(), 1s).Apply(Picture("a.jpg", "a")));
    StartPortal("ok");
    EXPECT_FALSE(PortalWallpaper(m_bus.Connect(), 1s).Apply(m_dir.Path() / "missing.jpg"));
    EXPECT_FALSE(PortalWallpaper(m_bus.Connect(), 1s).Apply(m_dir.Path()));
    // Neither the missing file nor the folder given as a picture got as far as a call.
    EXPECT_TRUE(Calls().empty());
}

} // namespace
