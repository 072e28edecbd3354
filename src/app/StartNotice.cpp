#include "app/StartNotice.h"

#include <cstdio>
#include <string>

#include "platform/qt/DesktopNotice.h"
#include "platform/qt/FileNames.h"
#include "rotation/WallPaper.h"
#include "settings/DataStore.h"
#include "text/TranslatedText.h"

namespace murivo {

namespace {

QString FoldersShown(const CDataStore& store) {
    QStringList shown;
    std::string folder;
    for (int i = 0; i < store.m_nFolderCount; ++i) {
        if (store.GetFolder(i, folder))
            shown << ShownPath(FolderPath(folder));
    }
    return shown.join(QStringLiteral(", "));
}

void WriteToStandardError(const StartNoticeText& notice) {
    const QByteArray text = ("murivo: " + notice.summary + ". " + notice.body + "\n").toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString PictureTypesShown() {
    QStringList types;
    for (const std::string& extension : CWallPaper::PictureExtensions())
        types << "." + QString::fromStdString(extension);
    return types.join(QStringLiteral(", "));
}

std::optional<StartNoticeText> StartNoticeFor(const CDataStore& store, const CWallPaper& list) {
    if (store.m_bSetupOnStart || list.Count() > 0)
        return std::nullopt;
    if (store.m_nFolderCount <= 0)
        return StartNoticeText{Translated(TextId::kNoFoldersSummary),
                               Translated(TextId::kNoFoldersBody)};
    return StartNoticeText{
        Translated(TextId::kNoPicturesSummary),
        Translated(TextId::kNoPicturesBody).arg(FoldersShown(store), PictureTypesShown())};
}

void ShowStartNotice(const CDataStore& store, const CWallPaper& list, QObject* context,
                     std::function<void()> openSettings) {
    const std::optional<StartNoticeText> notice = StartNoticeFor(store, list);
    if (!notice)
        return;
    ShowDesktopNotice(
        notice->summary, notice->body, context,
        [notice = *notice] { WriteToStandardError(notice); },
        NoticeAction{Translated(TextId::kOpenSettingsAction), std::move(openSettings)});
}

} // namespace murivo
