#include "app/TrayAbsenceNotice.h"

#include <QTimer>
#include <cstdio>

#include "platform/qt/DesktopNotice.h"
#include "text/TranslatedText.h"

namespace murivo {

TrayAbsenceNotice::TrayAbsenceNotice(std::function<bool()> iconShown, QObject* parent)
    : QObject(parent), m_iconShown(std::move(iconShown)) {
    QTimer::singleShot(kWaitMs, this, &TrayAbsenceNotice::OnTimeout);
}

QString TrayAbsenceNotice::Summary() {
    return Translated(TextId::kNoTraySummary);
}

QString TrayAbsenceNotice::Body() {
    return Translated(TextId::kNoTrayBody);
}

void TrayAbsenceNotice::WriteToStandardError() {
    const QByteArray text = ("murivo: " + Summary() + ". " + Body() + "\n").toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void TrayAbsenceNotice::OnTimeout() {
    if (m_iconShown())
        return;
    // Else on stderr: no notification service on this bus, or none at all.
    ShowDesktopNotice(Summary(), Body(), this, [] { WriteToStandardError(); });
}

} // namespace murivo
