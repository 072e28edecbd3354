#include "app/TrayAbsenceNotice.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#ifndef _WIN32
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

TrayAbsenceNotice::TrayAbsenceNotice(std::function<bool()> iconShown, QObject* parent)
    : QObject(parent), m_iconShown(std::move(iconShown)) {
    QTimer::singleShot(kWaitMs, this, &TrayAbsenceNotice::OnTimeout);
}

QString TrayAbsenceNotice::Summary() {
    return QCoreApplication::translate("TrayAbsenceNotice",
                                       "Murivo 아이콘을 보여 줄 알림 영역이 없습니다");
}

QString TrayAbsenceNotice::Body() {
    return QCoreApplication::translate(
        "TrayAbsenceNotice",
        "Murivo는 실행 중입니다. 프로그램 메뉴에서 Murivo를 다시 실행하면 설정 화면이 "
        "열립니다. 명령: murivo --next, --previous, --pause, --settings, --navigate, --quit");
}

void TrayAbsenceNotice::WriteToStandardError() {
    const QByteArray text = ("murivo: " + Summary() + ". " + Body() + "\n").toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void TrayAbsenceNotice::OnTimeout() {
    if (m_iconShown())
        return;
#ifndef _WIN32
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage notify = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        notify << QStringLiteral("Murivo") << 0u << QStringLiteral("net.murivo.Murivo") << Summary()
               << Body() << QStringList() << QVariantMap() << -1;
        // Asynchronous: a notification service that is slow to start never holds the loop up.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [](QDBusPendingCallWatcher* call) {
                    if (call->isError())
                        WriteToStandardError(); // no notification service on this bus
                    call->deleteLater();
                });
        return;
    }
#endif
    WriteToStandardError();
}
