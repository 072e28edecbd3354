#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CDataStore;
class CWallPaper;
class QObject;

namespace murivo {

// What a start that opened no settings dialog tells a user who has nothing to rotate.
struct StartNoticeText {
    QString summary;
    QString body;
};

// The notice for this start once the list is ready: none when the folders gave pictures or the
// settings dialog was open at start (the user is choosing folders already).
std::optional<StartNoticeText> StartNoticeFor(const CDataStore& store, const CWallPaper& list);

// The file types the scan takes, as the notice names them (".jpg, .bmp").
QString PictureTypesShown();

// Shows that notice, if any, through the desktop's notification service with a button that runs
// `openSettings`, or on standard error where there is no service.
void ShowStartNotice(const CDataStore& store, const CWallPaper& list, QObject* context,
                     std::function<void()> openSettings);

} // namespace murivo
