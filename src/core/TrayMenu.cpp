#include "core/TrayMenu.h"

#include "text/TextTable.h"

namespace murivo {

// The rows keep the program's own texts; the Qt menus show them translated.
std::vector<TrayMenuItem> BuildTrayMenu(bool rotationStopped) {
    constexpr auto item = TrayMenuItem::kMfString;
    constexpr auto separator = TrayMenuItem::kMfSeparator;
    return {
        {SourceText(rotationStopped ? TextId::kTrayResume : TextId::kTrayPause), item,
         ID_TRAY_PAUSE},
        {SourceText(TextId::kTraySettings), item, ID_TRAY_SETTINGS},
        {"", separator, 0},
        {SourceText(TextId::kTrayNext), item, ID_TRAY_NEXT},
        {SourceText(TextId::kTrayPrevious), item, ID_TRAY_PREV},
        {SourceText(TextId::kTrayNavigate), item, ID_TRAY_NAVIGATE},
        {"", separator, 0},
        {SourceText(TextId::kTrayUpdate), item, ID_TRAY_UPDATE},
        {SourceText(TextId::kTrayExit), item, ID_APP_EXIT},
    };
}

} // namespace murivo
