#include "platform/linux/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace murivo {

std::vector<Monitor> QtScreenLayout() {
    std::vector<Monitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        auto pixels = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };
        monitors.push_back({screen->name().toStdString(), pixels(area.x()), pixels(area.y()),
                            pixels(area.width()), pixels(area.height()), screen == primary});
    }
    return monitors;
}

} // namespace murivo
