#pragma once

#include <functional>

class QObject;
class QString;

namespace murivo {

// Shows a notice of the desktop session: org.freedesktop.Notifications' Notify on Linux, asked
// without waiting for the answer. `failed` runs, from the event loop and while `context` lives,
// when there is no such service (Windows has none that a program may use unasked).
void ShowDesktopNotice(const QString& summary, const QString& body, QObject* context,
                       std::function<void()> failed);

} // namespace murivo
