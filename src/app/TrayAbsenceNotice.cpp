#include "app/TrayAbsenceNotice.h"

#include <QTimer>
#include <cstdio>

#include "text/TranslatedText.h"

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
    return murivo::Translated(murivo::TextId::kNoTraySummary);
}

QString TrayAbsenceNotice::Body() {
    return murivo::Translated(murivo::TextId::kNoTrayBody);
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
