#include "app/TrayMenu.h"

// Marks the rows' texts for Qt's translation tools; the rows keep the program's own texts and the
// Qt menus show them translated (context "TrayMenu").
#define QT_TRANSLATE_NOOP(context, text) text

std::vector<TrayMenuItem> BuildTrayMenu(bool rotationStopped) {
    constexpr auto item = TrayMenuItem::MF_STRING;
    constexpr auto separator = TrayMenuItem::MF_SEPARATOR;
    return {
        {rotationStopped ? QT_TRANSLATE_NOOP("TrayMenu", "중지해제")
                         : QT_TRANSLATE_NOOP("TrayMenu", "일시 정지"),
         item, ID_TRAY_PAUSE},
        {QT_TRANSLATE_NOOP("TrayMenu", "윈도우 바탕화면 배경 설정"), item, ID_TRAY_SETTINGS},
        {"", separator, 0},
        {QT_TRANSLATE_NOOP("TrayMenu", "다음 배경으로"), item, ID_TRAY_NEXT},
        {QT_TRANSLATE_NOOP("TrayMenu", "이전 배경으로"), item, ID_TRAY_PREV},
        {QT_TRANSLATE_NOOP("TrayMenu", "윈도우 바탕화면 빠른 탐색"), item, ID_TRAY_NAVIGATE},
        {"", separator, 0},
        {QT_TRANSLATE_NOOP("TrayMenu", "프로그램 업데이트 확인"), item, ID_TRAY_UPDATE},
        {QT_TRANSLATE_NOOP("TrayMenu", "종료"), item, ID_APP_EXIT},
    };
}
