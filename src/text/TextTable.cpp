#include "text/TextTable.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "MurivoResource.h"
#include "text/Utf8.h"

// Marks the texts for Qt's translation tools (lupdate); the Qt side shows them translated through
// QCoreApplication::translate with kTextContext.
#define QT_TRANSLATE_NOOP(context, text) text

namespace murivo {
namespace {

constexpr TextRow kRows[] = {
    {TextId::kTrayPause, QT_TRANSLATE_NOOP("Texts", "일시 정지")},
    {TextId::kTrayResume, QT_TRANSLATE_NOOP("Texts", "중지해제")},
    {TextId::kTraySettings, QT_TRANSLATE_NOOP("Texts", "윈도우 바탕화면 배경 설정")},
    {TextId::kTrayNext, QT_TRANSLATE_NOOP("Texts", "다음 배경으로")},
    {TextId::kTrayPrevious, QT_TRANSLATE_NOOP("Texts", "이전 배경으로")},
    {TextId::kTrayNavigate, QT_TRANSLATE_NOOP("Texts", "윈도우 바탕화면 빠른 탐색")},
    {TextId::kTrayUpdate, QT_TRANSLATE_NOOP("Texts", "프로그램 업데이트 확인")},
    {TextId::kTrayExit, QT_TRANSLATE_NOOP("Texts", "종료")},
    {TextId::kTrayTip, QT_TRANSLATE_NOOP("Texts", "윈도우 바탕화면 배경 변경")},
    {TextId::kTrayScanProgress, QT_TRANSLATE_NOOP("Texts", "Murivo: 사진 %1장 찾는 중…")},
    {TextId::kNoTraySummary,
     QT_TRANSLATE_NOOP("Texts", "Murivo 아이콘을 보여 줄 알림 영역이 없습니다")},
    {TextId::kNoTrayBody,
     QT_TRANSLATE_NOOP("Texts", "Murivo는 실행 중입니다. 프로그램 메뉴에서 Murivo를 다시 실행하면 "
                                "설정 화면이 열립니다. 명령: murivo --next, --previous, --pause, "
                                "--settings, --navigate, --quit")},
    {TextId::kNoFoldersSummary, QT_TRANSLATE_NOOP("Texts", "사진 폴더를 고르십시오")},
    {TextId::kNoFoldersBody,
     QT_TRANSLATE_NOOP("Texts", "Murivo는 설정 화면에서 고른 폴더의 그림으로 배경을 바꿉니다. "
                                "설정 화면은 트레이 메뉴나 murivo --settings로 엽니다.")},
    {TextId::kNoPicturesSummary, QT_TRANSLATE_NOOP("Texts", "폴더에 배경으로 쓸 그림이 없습니다")},
    {TextId::kNoPicturesBody,
     QT_TRANSLATE_NOOP("Texts", "%1 아래에 %2 파일이 없습니다. 설정 화면에서 다른 폴더를 "
                                "고르십시오.")},
    {TextId::kOpenSettingsAction, QT_TRANSLATE_NOOP("Texts", "설정 열기")},
    {TextId::kSettingsTitle, QT_TRANSLATE_NOOP("Texts", "윈도우 배경 화면 자동 변경 (Ver 0.1)")},
    {TextId::kSettingsOk, QT_TRANSLATE_NOOP("Texts", "확인")},
    {TextId::kSettingsCancel, QT_TRANSLATE_NOOP("Texts", "취소")},
    {TextId::kSettingsFolders,
     QT_TRANSLATE_NOOP("Texts", "작업 대상 배경화면 폴더(하위 폴더 포함)")},
    {TextId::kSettingsAddFolder, QT_TRANSLATE_NOOP("Texts", "폴더 추가")},
    {TextId::kSettingsDeleteFolder, QT_TRANSLATE_NOOP("Texts", "폴더 삭제")},
    {TextId::kSettingsStartOnBooting, QT_TRANSLATE_NOOP("Texts", "윈도우 시작시 자동 실행")},
    {TextId::kSettingsInterval, QT_TRANSLATE_NOOP("Texts", "변경주기")},
    {TextId::kSettingsOptions, QT_TRANSLATE_NOOP("Texts", "실행 옵션")},
    {TextId::kSettingsRandom, QT_TRANSLATE_NOOP("Texts", "순서 섞기")},
    {TextId::kSettingsSetupOnStart, QT_TRANSLATE_NOOP("Texts", "시작시 설정 화면 실행")},
    {TextId::kBrowseTitle, QT_TRANSLATE_NOOP("Texts", "윈도우 배경화면 폴더 지정")},
    {TextId::kFolderAlreadyListed, QT_TRANSLATE_NOOP("Texts", "이미 추가된 폴더입니다.")},
    {TextId::kFolderNameLineBreak,
     QT_TRANSLATE_NOOP("Texts", "폴더 이름에 줄바꿈 문자가 있어 설정 파일에 저장할 수 없습니다.")},
    {TextId::kFolderNameEdgeBlank,
     QT_TRANSLATE_NOOP("Texts",
                       "폴더 이름의 처음이나 끝에 공백이 있어 설정 파일에 저장할 수 없습니다.")},
    {TextId::kFolderNameNul,
     QT_TRANSLATE_NOOP("Texts", "폴더 이름에 NUL 문자가 있어 설정 파일에 저장할 수 없습니다.")},
    {TextId::kAutoStartNotSet,
     QT_TRANSLATE_NOOP("Texts", "윈도우 시작시 자동 실행을 설정하지 못했습니다.")},
    {TextId::kAutoStartNotCleared,
     QT_TRANSLATE_NOOP("Texts", "윈도우 시작시 자동 실행을 해제하지 못했습니다.")},
    {TextId::kSettingsNotSaved,
     QT_TRANSLATE_NOOP("Texts", "설정을 저장하지 못했습니다.\n파일: %1\n이유: %2")},
    {TextId::kSaveWriteFailed, QT_TRANSLATE_NOOP("Texts", "파일을 쓰지 못했습니다")},
    {TextId::kSaveNotAFile, QT_TRANSLATE_NOOP("Texts", "일반 파일이 아닙니다")},
    {TextId::kSaveUnreadable,
     QT_TRANSLATE_NOOP("Texts", "파일을 읽을 수 없어 덮어쓰지 않았습니다")},
    {TextId::kSaveTooLarge, QT_TRANSLATE_NOOP("Texts", "파일이 너무 커서 덮어쓰지 않았습니다")},
    {TextId::kSaveReadOnly, QT_TRANSLATE_NOOP("Texts", "파일에 쓸 권한이 없습니다")},
    {TextId::kSaveBadValue, QT_TRANSLATE_NOOP("Texts", "파일에 저장할 수 없는 값이 있습니다")},
    {TextId::kNaviTitle, QT_TRANSLATE_NOOP("Texts", "윈도우 배경 탐색")},
    {TextId::kNaviNext, QT_TRANSLATE_NOOP("Texts", "다음 배경")},
    {TextId::kNaviPrevious, QT_TRANSLATE_NOOP("Texts", "이전 배경")},
    {TextId::kNaviNextNote, QT_TRANSLATE_NOOP("Texts", "다음 윈도우 배경으로 변경")},
    {TextId::kNaviPreviousNote, QT_TRANSLATE_NOOP("Texts", "이전 윈도우 배경으로 변경")},
    // Also told on the terminal when there is no display to start on.
    {TextId::kStartupFailure,
     "OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.",
     IDS_OLE_INIT_FAILED},
    {TextId::kFrameTitle, "Murivo", IDR_MAINFRAME},
    // The caption of the program's message boxes.
    {TextId::kAppTitle, "Murivo", IDS_APP_TITLE},
};

constexpr bool RowsInIdOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (static_cast<std::size_t>(kRows[i].id) != i)
            return false;
    }
    return std::size(kRows) == static_cast<std::size_t>(TextId::kAppTitle) + 1;
}
static_assert(RowsInIdOrder(), "one row per TextId, in the order of TextId");

} // namespace

std::span<const TextRow> TextRows() {
    return kRows;
}

const char* SourceText(TextId id) {
    return kRows[static_cast<std::size_t>(id)].source;
}

std::u16string Utf16Text(TextId id) {
    return Utf8ToUtf16(SourceText(id)); // the table's texts are well-formed UTF-8
}

} // namespace murivo
