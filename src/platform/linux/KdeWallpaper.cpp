#include "platform/linux/KdeWallpaper.h"

#include <QDBusMessage>

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

#include "platform/linux/PictureFile.h"
#include "platform/linux/WallpaperLog.h"

namespace murivo {

KdeWallpaper::KdeWallpaper(QDBusConnection bus, int timeoutMs, MonitorLayout monitors)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs), m_monitors(std::move(monitors)) {}

QString KdeWallpaper::JsStringLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\'':
            out += u"\\'";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            // Control characters, the two characters JavaScript also takes as line ends, and
            // surrogates (which may stand alone) as \uXXXX.
            if (unit < 0x20 || unit == 0x7f || unit == 0x2028 || unit == 0x2029 ||
                c.isSurrogate()) {
                out += QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += u'"';
    return out;
}

QString KdeWallpaper::ScriptFor(const QString& imageUrl) {
    // One picture is the table of one: a desktop on no listed screen takes the first entry.
    return ScriptForEach({PlacedImage{0, 0, imageUrl}});
}

// Plain ES5: Plasma 5's scripting engine knows nothing newer. Writing the value a desktop
// already has changes nothing on screen; new contents under the same name come with another
// spelling of the path (PictureReloadName), never by clearing the value first.
QString KdeWallpaper::ScriptForEach(const std::vector<PlacedImage>& images) {
    QString table;
    for (const PlacedImage& image : images)
        table += QStringLiteral("    [%1, %2, %3],\n")
                     .arg(image.x)
                     .arg(image.y)
                     .arg(JsStringLiteral(image.url));
    return QStringLiteral("var images = [\n%1];\n"
                          "var changed = 0;\n"
                          "var all = desktops();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    var d = all[i];\n"
                          "    if (d.wallpaperPlugin !== \"org.kde.image\")\n"
                          "        continue;\n"
                          "    var image = images[0][2];\n"
                          "    if (d.screen >= 0) {\n"
                          "        var area = screenGeometry(d.screen);\n"
                          "        for (var j = 0; j < images.length; ++j) {\n"
                          "            if (images[j][0] === area.x && images[j][1] === area.y) {\n"
                          "                image = images[j][2];\n"
                          "                break;\n"
                          "            }\n"
                          "        }\n"
                          "    }\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                          "\"General\"];\n"
                          "    d.writeConfig(\"Image\", image);\n"
                          "    ++changed;\n"
                          "}\n"
                          "if (changed === 0)\n"
                          "    throw new Error(\"no desktop uses the image wallpaper plugin\");\n")
        .arg(table);
}

QString KdeWallpaper::ReadScript() {
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    var d = all[i];\n"
                          "    if (d.wallpaperPlugin !== \"org.kde.image\")\n"
                          "        continue;\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                          "\"General\"];\n"
                          "    print(d.readConfig(\"Image\"));\n"
                          "    break;\n"
                          "}\n");
}

std::string KdeWallpaper::HeldPath(const std::string& path) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call << ReadScript();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const std::string held = reply.arguments().constFirst().toString().trimmed().toStdString();
    // Plasma holds a URL: the path for either spelling of ours, else the URL itself.
    for (const std::string& spelling : {path, PictureReloadName::OtherSpelling(path)}) {
        if (!held.empty() && held == PictureFileUrl(spelling))
            return spelling;
    }
    return held;
}

bool KdeWallpaper::Apply(const std::filesystem::path& picture) {
    const std::string path = UsablePicturePath(picture, lcWallpaperKde());
    if (path.empty())
        return false;
    const std::string name = m_reloadName.NameFor(path, [&] { return HeldPath(path); });
    const std::string url = PictureFileUrl(name);
    if (url.empty()) {
        qCWarning(lcWallpaperKde) << "no file URL for" << path.c_str();
        return false;
    }
    if (!RunScript(ScriptFor(QString::fromStdString(url))))
        return false;
    m_reloadName.Applied(path, name);
    qCInfo(lcWallpaperKde) << "Plasma shows" << url.c_str();
    return true;
}

bool KdeWallpaper::RunScript(const QString& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcWallpaperKde) << "Plasma did not take the picture:" << reply.errorName()
                                  << reply.errorMessage();
        return false;
    }
    return true;
}

bool KdeWallpaper::ApplyEach(const std::vector<MonitorPicture>& pictures) {
    const std::vector<Monitor> layout = m_monitors();
    std::vector<PlacedImage> images;
    // Path, name and record of each picture, recorded once Plasma took them all.
    std::vector<std::tuple<std::string, std::string, PictureReloadName*>> sent;
    for (const MonitorPicture& each : pictures) {
        const auto monitor = std::find_if(layout.begin(), layout.end(),
                                          [&](const Monitor& m) { return m.name == each.monitor; });
        const std::string path = UsablePicturePath(each.picture, lcWallpaperKde());
        if (path.empty())
            return false;
        PictureReloadName& record = m_monitorReloadNames[each.monitor];
        const std::string name = record.NameFor(path);
        const std::string url = PictureFileUrl(name);
        if (url.empty()) {
            qCWarning(lcWallpaperKde) << "no file URL for" << path.c_str();
            return false;
        }
        // A monitor gone since the list was made is at no place; its picture can still be the
        // first, which desktops at no monitor's place get.
        const bool placed = monitor != layout.end();
        images.push_back({placed ? monitor->x : INT_MIN, placed ? monitor->y : INT_MIN,
                          QString::fromStdString(url)});
        sent.emplace_back(path, name, &record);
    }
    if (images.empty() || !RunScript(ScriptForEach(images)))
        return false;
    for (const auto& [path, name, record] : sent)
        record->Applied(path, name);
    qCInfo(lcWallpaperKde) << "Plasma shows a picture per monitor on" << images.size()
                           << "monitors";
    return true;
}

} // namespace murivo
