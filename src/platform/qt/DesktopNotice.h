#pragma once

#include <QString>
#include <functional>

class QObject;

namespace murivo {

// A button of a notice: `run` runs from the event loop when the user chooses it, or clicks the
// notice itself.
struct NoticeAction {
    QString label;
    std::function<void()> run;
};

// Shows a notice of the desktop session: org.freedesktop.Notifications' Notify on Linux, asked
// without waiting for the answer. `failed` runs, from the event loop and while `context` lives,
// when there is no such service (Windows has none that a program may use unasked). A service
// without actions shows the notice without the button.
void ShowDesktopNotice(const QString& summary, const QString& body, QObject* context,
                       std::function<void()> failed, NoticeAction action = {});

} // namespace murivo
