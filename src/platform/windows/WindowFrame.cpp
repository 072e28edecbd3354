#include "platform/qt/WindowFrame.h"

#include <QMargins>
#include <QWidget>

#include <windows.h>

#include <dwmapi.h>

namespace murivo {

QRect VisibleFrame(QWidget& window) {
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    // Where the desktop composes, the frame it draws, without the invisible resize borders.
    RECT outer{};
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &outer, sizeof outer)) &&
        !GetWindowRect(hwnd, &outer))
        return window.frameGeometry();
    POINT client{0, 0};
    ClientToScreen(hwnd, &client);
    // The frame's width on each side, in physical pixels, then in Qt's.
    const qreal ratio = window.devicePixelRatioF();
    RECT inner{};
    GetClientRect(hwnd, &inner);
    const QMargins margins(qRound((client.x - outer.left) / ratio),
                           qRound((client.y - outer.top) / ratio),
                           qRound((outer.right - client.x - inner.right) / ratio),
                           qRound((outer.bottom - client.y - inner.bottom) / ratio));
    return window.geometry().marginsAdded(margins);
}

} // namespace murivo
