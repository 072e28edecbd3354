#include "platform/SwitchSyntax.h"

namespace murivo {

bool SlashStartsSwitch() {
    return false;
}

const char* RegistrationUsage(TextLanguage language) {
    if (language == TextLanguage::kEnglish)
        return "  --register       add Murivo's desktop entry to the application menu and exit\n"
               "  --unregister     remove that desktop entry and exit\n";
    return "  --register       Murivo의 데스크톱 항목을 프로그램 메뉴에 넣고 끝냅니다\n"
           "  --unregister     그 데스크톱 항목을 지우고 끝냅니다\n";
}

} // namespace murivo
