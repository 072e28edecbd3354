#include "platform/linux/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace murivo {

std::vector<Monitor> QtScreenLayout() {
    std::vector<Monitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        monitors.push_back({screen->name().toStdString(), area.x(), area.y(), area.width(),
                            area.height(), screen == primary});
    }
    return monitors;
}

} // namespace murivo
