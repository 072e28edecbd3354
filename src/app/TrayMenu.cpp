#include "app/TrayMenu.h"

std::vector<TrayMenuItem> BuildTrayMenu(bool rotationStopped) {
    constexpr auto item = TrayMenuItem::MF_STRING;
    constexpr auto separator = TrayMenuItem::MF_SEPARATOR;
    return {
        {rotationStopped ? "중지해제" : "일시 정지", item, ID_TRAY_PAUSE},
        {"윈도우 바탕화면 배경 설정", item, ID_TRAY_SETTINGS},
        {"", separator, 0},
        {"다음 배경으로", item, ID_TRAY_NEXT},
        {"이전 배경으로", item, ID_TRAY_PREV},
        {"윈도우 바탕화면 빠른 탐색", item, ID_TRAY_NAVIGATE},
        {"", separator, 0},
        {"프로그램 업데이트 확인", item, ID_TRAY_UPDATE},
        {"종료", item, ID_APP_EXIT},
    };
}
