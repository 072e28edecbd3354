// XfceWallpaper against the real settings daemon (xfconfd) on a private session bus.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PrivateBus.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "platform/linux/XfceWallpaper.h"

using murivo::PrivateBus;
using murivo::TestProcess;
using murivo::WaitUntil;
using murivo::XfceWallpaper;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kXfconfd = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

// Counts the daemon's PropertyChanged signals per property and value.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    QMap<QString, QStringList> values; // property -> the values announced, in order

public Q_SLOTS:
    void OnChanged(const QString& channel, const QString& property, const QDBusVariant& value) {
        if (channel == QStringLiteral("xfce4-desktop"))
            values[property] << value.variant().toString();
    }
};

// A channel file as xfconfd writes it: last-image for monitors HDMI-1 and eDP-1, workspaces 0
// and 1, plus a style property that must stay as it is.
void WriteChannel(const fs::path& configHome) {
    const fs::path dir = configHome / "xfce4/xfconf/xfce-perchannel-xml";
    fs::create_directories(dir);
    std::ofstream(dir / "xfce4-desktop.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0">
  <property name="backdrop" type="empty">
    <property name="screen0" type="empty">
      <property name="monitorHDMI-1" type="empty">
        <property name="workspace0" type="empty">
          <property name="last-image" type="string" value="/old/a.jpg"/>
          <property name="image-style" type="int" value="5"/>
        </property>
        <property name="workspace1" type="empty">
          <property name="last-image" type="string" value="/old/b.jpg"/>
        </property>
      </property>
      <property name="monitoreDP-1" type="empty">
        <property name="workspace0" type="empty">
          <property name="last-image" type="string" value="/old/c.jpg"/>
        </property>
        <property name="workspace1" type="empty">
          <property name="last-image" type="string" value="/old/d.jpg"/>
        </property>
      </property>
    </property>
  </property>
</channel>
)";
}

class XfceWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kXfconfd))
            GTEST_SKIP() << "xfconfd is not installed (Debian package xfconf)";
        ASSERT_TRUE(m_dir.IsValid());
        ASSERT_TRUE(m_bus.IsValid()) << "dbus-daemon did not start";
        m_client = m_bus.Connect();
        ASSERT_TRUE(m_client.isConnected());
    }

    fs::path ConfigHome() const { return m_dir.Path() / "config"; }

    void StartDaemon() {
        m_daemon = std::make_unique<TestProcess>(
            std::vector<std::string>{kXfconfd},
            std::vector<std::pair<std::string, std::optional<std::string>>>{
                {"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()},
                {"XDG_CONFIG_HOME", ConfigHome().native()},
                {"XDG_CONFIG_DIRS", (m_dir.Path() / "none").native()}},
            (m_dir.Path() / "xfconfd.log").native());
        ASSERT_TRUE(m_bus.WaitForName(m_client, XfceWallpaper::kService));
    }

    // Stops the daemon the way a session ends, so it writes its files: on SIGTERM it writes
    // each changed channel (fdatasync, then rename) and exits 0. A loaded disk makes that slow,
    // and a daemon killed before it is done has written nothing; so it gets time to finish, and
    // a kill fails the test.
    void StopDaemon() {
        const int status = m_daemon->Stop(30s);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "xfconfd did not end by itself (wait status " << status << ")";
        // The bus drops the name a little after the process: the next daemon must not be taken
        // for this one.
        ASSERT_TRUE(WaitUntil(
            [&] { return !m_client.interface()->isServiceRegistered(XfceWallpaper::kService); },
            10s));
    }

    // Records the daemon's PropertyChanged signals from now on.
    void RecordChanges(ChangeRecorder& recorder) {
        qRegisterMetaType<QDBusVariant>(); // QtDBus matches the slot's argument types by it
        ASSERT_TRUE(m_client.connect(XfceWallpaper::kService, "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                     "PropertyChanged", &recorder,
                                     SLOT(OnChanged(QString, QString, QDBusVariant))));
        // The match rule goes out without a wait for the bus; a call after it on the same
        // connection returns once the bus has it, so no announcement from here on is missed.
        ASSERT_TRUE(m_client.interface()->isServiceRegistered(XfceWallpaper::kService).value());
    }

    QVariantMap Backdrop() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            XfceWallpaper::kService, "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetAllProperties");
        call << QStringLiteral("xfce4-desktop") << QStringLiteral("/backdrop");
        const QDBusMessage reply = m_client.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    }

    // Monitors of these names side by side.
    XfceWallpaper Setter(QStringList names = {}) {
        std::vector<murivo::Monitor> monitors;
        for (const QString& name : names)
            monitors.push_back({name.toStdString(), int(monitors.size()) * 100, 0, 100, 50});
        return XfceWallpaper(
            m_bus.Connect(), [monitors] { return monitors; }, 5'000);
    }

    fs::path Picture(const std::string& name) const {
        const fs::path path = m_dir.Path() / name;
        std::ofstream(path) << "picture";
        return path;
    }

    TestFolder m_dir;
    PrivateBus m_bus;
    QDBusConnection m_client{QString()};
    std::unique_ptr<TestProcess> m_daemon;
};

TEST_F(XfceWallpaperTest, EveryMonitorAndWorkspaceGetsThePictureAndKeepsIt) {
    WriteChannel(ConfigHome());
    StartDaemon();
    ChangeRecorder recorder;
    RecordChanges(recorder);
    const fs::path picture = Picture("바다 & 'sky' #1.jpg");
    // HDMI-1 is known to xfdesktop; DP-3 was plugged in since and has no properties yet.
    XfceWallpaper setter = Setter({"HDMI-1", "DP-3"});
    EXPECT_TRUE(setter.Apply(picture));

    const QString expected = QString::fromStdString(picture.native());
    const QStringList images = {"/backdrop/screen0/monitorDP-3/workspace0/last-image",
                                "/backdrop/screen0/monitorDP-3/workspace1/last-image",
                                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                                "/backdrop/screen0/monitorHDMI-1/workspace1/last-image",
                                "/backdrop/screen0/monitoreDP-1/workspace0/last-image",
                                "/backdrop/screen0/monitoreDP-1/workspace1/last-image"};
    QVariantMap backdrop = Backdrop();
    for (const QString& property : images)
        EXPECT_EQ(backdrop.value(property).toString(), expected) << property.toStdString();
    EXPECT_EQ(backdrop.value("/backdrop/screen0/monitorHDMI-1/workspace0/image-style").toInt(), 5);
    EXPECT_EQ(backdrop.size(), images.size() + 1) << "nothing else created";

    // xfconfd writes the channel when it ends; a new daemon reads the same values back. It
    // announces each change from an idle callback that holds the daemon, and it saves on exit
    // only when nothing holds the daemon any more: ended with an announcement still queued, it
    // exits 0 without writing. A session ends long after its last change; here the daemon is
    // ended once it has announced every one.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(images.cbegin(), images.cend(), [&](const QString& property) {
                return recorder.values.value(property).contains(expected);
            });
        },
        10s))
        << "xfconfd did not announce every change";
    StopDaemon();
    StartDaemon();
    backdrop = Backdrop();
    for (const QString& property : images)
        EXPECT_EQ(backdrop.value(property).toString(), expected) << property.toStdString();
}

TEST_F(XfceWallpaperTest, APicturePerMonitorGoesToThatMonitorsWorkspaces) {
    WriteChannel(ConfigHome());
    StartDaemon();
    const fs::path left = Picture("left.jpg");
    const fs::path right = Picture("right.jpg");
    // HDMI-1 and DP-3 are the monitors now; eDP-1 is one xfdesktop saw before.
    XfceWallpaper setter = Setter({"HDMI-1", "DP-3"});
    EXPECT_EQ(setter.Monitors().size(), 2u);
    EXPECT_TRUE(setter.ApplyEach({{"DP-3", right}, {"HDMI-1", left}}));

    const QString onLeft = QString::fromStdString(left.native());
    const QString onRight = QString::fromStdString(right.native());
    const QMap<QString, QString> expected = {
        {"/backdrop/screen0/monitorDP-3/workspace0/last-image", onRight},
        {"/backdrop/screen0/monitorDP-3/workspace1/last-image", onRight},
        {"/backdrop/screen0/monitorHDMI-1/workspace0/last-image", onLeft},
        {"/backdrop/screen0/monitorHDMI-1/workspace1/last-image", onLeft},
        // A monitor without a picture of its own gets the first one.
        {"/backdrop/screen0/monitoreDP-1/workspace0/last-image", onRight},
        {"/backdrop/screen0/monitoreDP-1/workspace1/last-image", onRight}};
    QVariantMap backdrop = Backdrop();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(backdrop.value(it.key()).toString(), it.value()) << it.key().toStdString();

    // Swapped, each monitor shows the other's picture; one picture for all again covers them all.
    EXPECT_TRUE(setter.ApplyEach({{"DP-3", left}, {"HDMI-1", right}}));
    backdrop = Backdrop();
    EXPECT_EQ(backdrop.value("/backdrop/screen0/monitorDP-3/workspace1/last-image"), onLeft);
    EXPECT_EQ(backdrop.value("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"), onRight);
    EXPECT_TRUE(setter.Apply(left));
    backdrop = Backdrop();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(backdrop.value(it.key()).toString(), onLeft) << it.key().toStdString();

    // A picture that cannot be shown fails the whole set and changes nothing.
    EXPECT_FALSE(setter.ApplyEach({{"DP-3", right}, {"HDMI-1", m_dir.Path() / "gone.jpg"}}));
    EXPECT_EQ(Backdrop().value("/backdrop/screen0/monitorDP-3/workspace0/last-image"), onLeft);
}

TEST_F(XfceWallpaperTest, FreshDesktopGetsOnePropertyPerMonitorName) {
    StartDaemon(); // no channel file: /backdrop does not exist yet
    const fs::path picture = Picture("first.jpg");
    XfceWallpaper setter = Setter({"DP-2", "", "HDMI-A-1", "bad/name"});
    EXPECT_TRUE(setter.Apply(picture));

    const QVariantMap backdrop = Backdrop();
    const QString expected = QString::fromStdString(picture.native());
    EXPECT_EQ(backdrop.keys(),
              (QStringList{"/backdrop/screen0/monitorDP-2/workspace0/last-image",
                           "/backdrop/screen0/monitorHDMI-A-1/workspace0/last-image"}));
    for (const QVariant& value : backdrop)
        EXPECT_EQ(value.toString(), expected);

    // The window manager's workspace count gives each monitor RandR names that many; one that
    // is gone keeps what it has.
    const QString countProperty = "/general/workspace_count";
    QDBusMessage count = QDBusMessage::createMethodCall(XfceWallpaper::kService, "/org/xfce/Xfconf",
                                                        "org.xfce.Xfconf", "SetProperty");
    count << QStringLiteral("xfwm4") << countProperty << QVariant::fromValue(QDBusVariant(3));
    ASSERT_EQ(m_client.call(count).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Setter({"DP-2"}).Apply(picture));
    EXPECT_EQ(Backdrop().keys(),
              (QStringList{"/backdrop/screen0/monitorDP-2/workspace0/last-image",
                           "/backdrop/screen0/monitorDP-2/workspace1/last-image",
                           "/backdrop/screen0/monitorDP-2/workspace2/last-image",
                           "/backdrop/screen0/monitorHDMI-A-1/workspace0/last-image"}));

    // No monitor names and nothing to set: that is a failure, not a quiet success.
    StopDaemon();
    fs::remove_all(ConfigHome());
    StartDaemon();
    EXPECT_FALSE(Setter({}).Apply(picture));
}

TEST_F(XfceWallpaperTest, RepeatingThePathIsSilentAndNewContentsComeUnderTheOtherSpelling) {
    WriteChannel(ConfigHome());
    StartDaemon();
    ChangeRecorder recorder;
    RecordChanges(recorder);
    const fs::path picture = Picture("same.jpg");
    const QString path = QString::fromStdString(picture.native());
    const QString other = QString::fromStdString(m_dir.Path().native() + "//same.jpg");
    const QString property = "/backdrop/screen0/monitoreDP-1/workspace1/last-image";
    XfceWallpaper setter = Setter();

    // An unchanged picture again changes nothing, so xfdesktop draws nothing; a value cleared
    // first would show its backdrop colour for a moment.
    EXPECT_TRUE(setter.Apply(picture));
    EXPECT_TRUE(setter.Apply(picture));
    std::ofstream(picture, std::ios::app) << " grown";
    EXPECT_TRUE(setter.Apply(picture));
    EXPECT_TRUE(setter.Apply(picture));
    EXPECT_TRUE(WaitUntil([&] { return recorder.values.value(property).size() == 2; }, 5s));
    EXPECT_EQ(recorder.values.value(property), (QStringList{path, other}));
    EXPECT_EQ(recorder.values.size(), 4);
    EXPECT_EQ(Backdrop().value(property).toString(), other);
}

TEST_F(XfceWallpaperTest, FailsWithoutTheDaemonOrThePicture) {
    EXPECT_FALSE(Setter({"HDMI-1"}).Apply(Picture("a.jpg"))) << "no xfconfd on this bus";
    StartDaemon();
    EXPECT_FALSE(Setter({"HDMI-1"}).Apply(m_dir.Path() / "missing.jpg"));
    EXPECT_FALSE(Setter({"HDMI-1"}).Apply(Picture("raw\xff.jpg"))) << "not UTF-8";
    EXPECT_TRUE(Backdrop().isEmpty());
}

} // namespace

#include "XfceWallpaperTest.moc"
