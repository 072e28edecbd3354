#include "app/TrayAbsenceNotice.h"

#include <QTimer>
#include <cstdio>

#include "platform/qt/DesktopNotice.h"
#include "text/TranslatedText.h"

murivo::TrayAbsenceNotice::TrayAbsenceNotice(std::function<bool()> iconShown, QObject* parent)
    : QObject(parent), m_iconShown(std::move(iconShown)) {
    QTimer::singleShot(kWaitMs, this, &murivo::TrayAbsenceNotice::OnTimeout);
}

QString murivo::TrayAbsenceNotice::Summary() {
    return murivo::Translated(murivo::TextId::kNoTraySummary);
}

QString murivo::TrayAbsenceNotice::Body() {
    return murivo::Translated(murivo::TextId::kNoTrayBody);
}

void murivo::TrayAbsenceNotice::WriteToStandardError() {
    const QByteArray text = ("murivo: " + Summary() + ". " + Body() + "\n").toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void murivo::TrayAbsenceNotice::OnTimeout() {
    if (m_iconShown())
        return;
    // Else on stderr: no notification service on this bus, or none at all.
    murivo::ShowDesktopNotice(Summary(), Body(), this, [] { WriteToStandardError(); });
}
