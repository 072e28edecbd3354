#include <gio/gio.h>
#undef signals

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ForkedChild.h"
#include "GnomeOnlySchemas.h"
#include "TestFolder.h"
#include "platform/linux/GSettingsWallpaper.h"

using murivo::EnvChanges;
using murivo::GSettingsWallpaper;
using murivo::RunForked;
using Variant = GSettingsWallpaper::Variant;
namespace fs = std::filesystem;

namespace {

// The values of `keys` in a schema, one a line, as a process that starts afresh reads them.
std::string ReadKeys(const char* schema, const std::vector<const char*>& keys) {
    GSettings* settings = g_settings_new(schema);
    std::string out;
    for (const char* key : keys) {
        gchar* value = g_settings_get_string(settings, key);
        out += value;
        out += '\n';
        g_free(value);
    }
    g_object_unref(settings);
    return out;
}

class GSettingsWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.IsValid());
        m_root = m_dir.Path().native();
        // The expected URIs below take the folder part as it is.
        ASSERT_EQ(m_root.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789/._-"),
                  std::string::npos);
        fs::create_directories(m_root + "/pictures");
        fs::create_directories(m_root + "/data");
    }

    fs::path Picture(const std::string& name) const {
        const fs::path path = fs::path(m_root + "/pictures/" + name);
        std::ofstream(path) << "not really a picture";
        return path;
    }

    // A private keyfile store, no D-Bus needed; schemas from `dataDirs`.
    EnvChanges KeyfileEnv(const std::string& dataDirs = "/usr/local/share:/usr/share") const {
        return {{"GSETTINGS_BACKEND", "keyfile"},
                {"XDG_CONFIG_HOME", m_root + "/config"},
                {"XDG_DATA_HOME", m_root + "/data"},
                {"XDG_DATA_DIRS", dataDirs},
                {"GSETTINGS_SCHEMA_DIR", std::nullopt}};
    }

    // A value as the keyfile on disk holds it (GVariant text), or nullopt.
    std::optional<std::string> OnDisk(const char* group, const char* key) const {
        const std::string file = m_root + "/config/glib-2.0/settings/keyfile";
        GKeyFile* keyfile = g_key_file_new();
        std::optional<std::string> result;
        if (g_key_file_load_from_file(keyfile, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
            if (gchar* value = g_key_file_get_value(keyfile, group, key, nullptr)) {
                result = value;
                g_free(value);
            }
        }
        g_key_file_free(keyfile);
        return result;
    }

    TestFolder m_dir;
    std::string m_root;
};

TEST_F(GSettingsWallpaperTest, GnomeStoresPercentEncodedUriForLightAndDark) {
    const struct {
        std::string name;
        std::string encoded;
    } cases[] = {
        {"바다 #1 여름.jpg", "%EB%B0%94%EB%8B%A4%20%231%20%EC%97%AC%EB%A6%84.jpg"},
        {"raw\xff\xfe byte?.jpg", "raw%FF%FE%20byte%3F.jpg"}, // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        const fs::path picture = Picture(c.name);
        const std::string uri = "file://" + m_root + "/pictures/" + c.encoded;

        const auto set = RunForked(KeyfileEnv(), [&] {
            GSettingsWallpaper wallpaper(Variant::kGnome);
            const bool first = wallpaper.Apply(picture);
            const bool again = wallpaper.Apply(picture); // a one-picture list repeats it
            return std::string(first ? "1" : "0") + (again ? "1" : "0") + wallpaper.Name();
        });
        ASSERT_TRUE(set.Ok()) << "signal " << set.signal;
        EXPECT_EQ(set.output, "11gnome");

        const auto read = RunForked(KeyfileEnv(), [] {
            return ReadKeys("org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"});
        });
        ASSERT_TRUE(read.Ok()) << "signal " << read.signal;
        EXPECT_EQ(read.output, uri + "\n" + uri + "\n");
        EXPECT_EQ(OnDisk("org/gnome/desktop/background", "picture-uri"), "'" + uri + "'");
        EXPECT_EQ(OnDisk("org/gnome/desktop/background", "picture-uri-dark"), "'" + uri + "'");
    }
}

TEST_F(GSettingsWallpaperTest, CinnamonStoresUriWithoutDarkKey) {
    const fs::path picture = Picture("바다 #1 여름.jpg");
    const std::string uri =
        "file://" + m_root + "/pictures/%EB%B0%94%EB%8B%A4%20%231%20%EC%97%AC%EB%A6%84.jpg";

    const auto set = RunForked(KeyfileEnv(), [&] {
        return std::string(GSettingsWallpaper(Variant::kCinnamon).Apply(picture) ? "1" : "0");
    });
    ASSERT_TRUE(set.Ok()) << "signal " << set.signal; // a dark key it lacks would be fatal here
    EXPECT_EQ(set.output, "1");
    const auto read = RunForked(
        KeyfileEnv(), [] { return ReadKeys("org.cinnamon.desktop.background", {"picture-uri"}); });
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.output, uri + "\n");
    EXPECT_EQ(OnDisk("org/cinnamon/desktop/background", "picture-uri"), "'" + uri + "'");
    EXPECT_EQ(OnDisk("org/cinnamon/desktop/background", "picture-uri-dark"), std::nullopt);
}

TEST_F(GSettingsWallpaperTest, MateStoresPlainPathAndRefusesNonUtf8) {
    const fs::path good = Picture("바다 #1 여름.jpg");
    const fs::path raw = Picture("raw\xff.jpg");

    const auto set = RunForked(KeyfileEnv(), [&] {
        GSettingsWallpaper wallpaper(Variant::kMate);
        const bool first = wallpaper.Apply(good);
        const bool nonUtf8 = wallpaper.Apply(raw);
        return std::string(first ? "1" : "0") + (nonUtf8 ? "1" : "0") + wallpaper.Name();
    });
    ASSERT_TRUE(set.Ok()) << "signal " << set.signal;
    EXPECT_EQ(set.output, "10mate");
    const auto read = RunForked(
        KeyfileEnv(), [] { return ReadKeys("org.mate.background", {"picture-filename"}); });
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.output, good.native() + "\n"); // the refused one changed nothing
    EXPECT_EQ(OnDisk("org/mate/desktop/background", "picture-filename"), "'" + good.native() + "'");
}

TEST_F(GSettingsWallpaperTest, MissingSchemaGivesFalseWithoutAborting) {
    const fs::path picture = Picture("a.jpg");
    const auto probe = [&] {
        std::string out;
        for (Variant variant : {Variant::kGnome, Variant::kCinnamon, Variant::kMate}) {
            GSettingsWallpaper wallpaper(variant);
            out += wallpaper.Name() + (GSettingsWallpaper::IsAvailable(variant) ? ":1" : ":0") +
                   (wallpaper.Apply(picture) ? ":1 " : ":0 ");
        }
        return out;
    };
    const struct {
        const char* what;
        std::string dataDirs;
        std::string expected;
    } cases[] = {
        {"only GNOME's schema", murivo::GnomeOnlyDataDir(m_root),
         "gnome:1:1 cinnamon:0:0 mate:0:0 "},
        {"no schemas at all", m_root + "/data", "gnome:0:0 cinnamon:0:0 mate:0:0 "},
    };
    for (const auto& c : cases) {
        const auto outcome = RunForked(KeyfileEnv(c.dataDirs), probe);
        ASSERT_TRUE(outcome.Ok()) << c.what << ": signal " << outcome.signal;
        EXPECT_EQ(outcome.output, c.expected) << c.what;
    }
}

TEST_F(GSettingsWallpaperTest, SettingsThatDoNotPersistAreAFailure) {
    const fs::path picture = Picture("a.jpg");
    EnvChanges env = KeyfileEnv();
    env.front().second = "memory";
    const auto outcome = RunForked(env, [&] {
        return std::string(GSettingsWallpaper(Variant::kGnome).Apply(picture) ? "1" : "0");
    });
    ASSERT_TRUE(outcome.Ok()) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.output, "0");
}

// Each desktop's picture key, as a test reads it back.
struct DesktopKeys {
    Variant variant;
    const char* schema;
    const char* pictureKey;
    bool uri;
};

TEST_F(GSettingsWallpaperTest, APicturePerMonitorIsOneComposedPictureSpannedOverThemAll) {
    // Two monitors side by side, the second upright and primary; a third place stays black.
    const std::vector<murivo::Monitor> layout = {{"A", 0, 0, 80, 50, false},
                                                 {"B", 80, 0, 50, 80, true}};
    const fs::path wide = fs::path(m_root + "/pictures/wide.jpg");
    const fs::path tall = fs::path(m_root + "/pictures/tall.bmp");
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(wide.native()), "JPEG", 95));
    picture = QImage(40, 64, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(tall.native()), "BMP"));
    const fs::path cache = m_root + "/cache/murivo";
    EnvChanges env = KeyfileEnv();
    env.emplace_back("XDG_CACHE_HOME", m_root + "/cache");

    const DesktopKeys desktops[] = {
        {Variant::kGnome, "org.gnome.desktop.background", "picture-uri", true},
        {Variant::kCinnamon, "org.cinnamon.desktop.background", "picture-uri", true},
        {Variant::kMate, "org.mate.background", "picture-filename", false},
    };
    for (const DesktopKeys& desktop : desktops) {
        SCOPED_TRACE(desktop.schema);
        const auto named = [&](const fs::path& file) {
            return (desktop.uri ? "file://" : "") + file.native();
        };
        const auto outcome = RunForked(env, [&] {
            GSettings* settings = g_settings_new(desktop.schema);
            g_settings_set_string(settings, "picture-options", "zoom");
            g_settings_sync();
            GSettingsWallpaper wallpaper(desktop.variant, [&] { return layout; });
            std::vector<std::string> reports;
            wallpaper.SetResultHandler([&](const fs::path& shown, auto result) {
                reports.push_back(shown.filename().string() +
                                  (result == murivo::IWallpaperSetter::SetResult::kShown
                                       ? " shown"
                                       : " not shown"));
            });
            // The picture is composed on a thread of its own; its report comes on the event
            // loop.
            const auto settle = [&](std::size_t count) {
                for (int i = 0; i < 4000 && reports.size() < count; ++i) {
                    QCoreApplication::processEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return reports.size() == count ? std::string() : "no report ";
            };
            std::string out = wallpaper.ApplyEach({{"B", tall}, {"A", wide}}) ? "1 " : "0 ";
            out += settle(1);
            out += ReadKeys(desktop.schema, {desktop.pictureKey, "picture-options"});
            // The composed picture: each monitor's place shows its picture, the rest is black.
            const QImage composed(QString::fromStdString((cache / "monitors-1.jpg").native()));
            // JPEG's rounding aside.
            const auto colour = [&](int x, int y) -> std::string {
                const QColor c(composed.pixel(x, y));
                const auto near = [&](int r, int g, int b) {
                    return std::abs(c.red() - r) < 24 && std::abs(c.green() - g) < 24 &&
                           std::abs(c.blue() - b) < 24;
                };
                return near(255, 0, 0)   ? "red"
                       : near(0, 0, 255) ? "blue"
                       : near(0, 0, 0)   ? "black"
                                         : c.name().toStdString();
            };
            out += std::to_string(composed.width()) + "x" + std::to_string(composed.height()) +
                   " " + colour(40, 25) + " " + colour(105, 40) + " " + colour(40, 70) + "\n";
            // The next one under the other name, the first one gone.
            out += wallpaper.ApplyEach({{"B", tall}, {"A", wide}}) ? "1 " : "0 ";
            out += settle(2);
            out += ReadKeys(desktop.schema, {desktop.pictureKey});
            out += fs::exists(cache / "monitors-1.jpg") ? "first kept\n" : "first gone\n";
            // One picture for all: the user's option back, no composed picture left.
            out += wallpaper.Apply(wide) ? "1 " : "0 ";
            out += settle(3);
            out += ReadKeys(desktop.schema, {desktop.pictureKey, "picture-options"});
            out += std::to_string(
                std::distance(fs::directory_iterator(cache), fs::directory_iterator()));
            for (const std::string& report : reports)
                out += "\n" + report;
            g_object_unref(settings);
            return out;
        });
        ASSERT_TRUE(outcome.Ok()) << "signal " << outcome.signal;
        EXPECT_EQ(outcome.output, "1 " + named(cache / "monitors-1.jpg") + "\nspanned\n" +
                                      "130x80 red blue black\n" + "1 " +
                                      named(cache / "monitors-2.jpg") + "\nfirst gone\n" + "1 " +
                                      named(wide) + "\nzoom\n0" +
                                      "\ntall.bmp shown\ntall.bmp shown\nwide.jpg shown");
        fs::remove_all(m_root + "/config");
    }
}

TEST_F(GSettingsWallpaperTest, APicturePerMonitorThatCannotBeComposedOrGaveWayIsToldSo) {
    const fs::path good = Picture("a.jpg");
    EnvChanges env = KeyfileEnv();
    env.emplace_back("XDG_CACHE_HOME", m_root + "/cache");
    const auto outcome = RunForked(env, [&] {
        GSettingsWallpaper wallpaper(Variant::kGnome, [] {
            return std::vector<murivo::Monitor>{{"A", 0, 0, 80, 50, true}};
        });
        std::vector<murivo::IWallpaperSetter::SetResult> reports;
        wallpaper.SetResultHandler(
            [&](const fs::path&, auto result) { reports.push_back(result); });
        // Not a real picture: taken, then reported as not shown.
        std::string out = wallpaper.ApplyEach({{"A", good}}) ? "1" : "0";
        for (int i = 0; i < 4000 && reports.empty(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        out += reports == std::vector{murivo::IWallpaperSetter::SetResult::kFailed} ? "f" : "?";
        out += wallpaper.ApplyEach({{"gone", good}}) ? "1" : "0"; // no such monitor
        // A set per monitor still being composed gives way to the next set, at once.
        const fs::path real = m_root + "/pictures/real.bmp";
        QImage grey(40, 30, QImage::Format_RGB32);
        grey.fill(Qt::gray);
        grey.save(QString::fromStdString(real.native()), "BMP");
        reports.clear();
        out += wallpaper.ApplyEach({{"A", real}}) ? "1" : "0";
        out += reports.empty() ? "" : "?";
        out += wallpaper.ApplyEach({{"A", real}}) ? "1" : "0";
        for (int i = 0; i < 4000 && reports.size() < 2; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        out += reports == std::vector{murivo::IWallpaperSetter::SetResult::kSuperseded,
                                      murivo::IWallpaperSetter::SetResult::kShown}
                   ? "s"
                   : "?";
        out += ReadKeys("org.gnome.desktop.background", {"picture-options"});
        return out;
    });
    ASSERT_TRUE(outcome.Ok()) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.output, "1f011sspanned\n");
}

} // namespace
