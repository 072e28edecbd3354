#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace murivo {

// Tells the user once how to reach Murivo when no notification area took its icon a few
// seconds after the start: through the desktop's notification service where there is one,
// else on standard error. One single-shot timer; the tray host's arrival is heard as usual by
// the tray icon, which this only asks when the timer fires.
class TrayAbsenceNotice : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 5000;

    // `iconShown` tells whether the icon is in a notification area now.
    explicit TrayAbsenceNotice(std::function<bool()> iconShown, QObject* parent = nullptr);

    static QString Summary();
    static QString Body();

private:
    void OnTimeout();
    static void WriteToStandardError();

    std::function<bool()> m_iconShown;
};

} // namespace murivo
