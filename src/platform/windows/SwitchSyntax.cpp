#include "platform/SwitchSyntax.h"

namespace murivo {

bool SlashStartsSwitch() {
    return true;
}

const char* RegistrationUsage(TextLanguage language) {
    if (language == TextLanguage::kEnglish)
        return "  --register       write Murivo's AppID keys (HKEY_CLASSES_ROOT\\AppID) and exit\n"
               "  --unregister     remove those keys and exit\n";
    return "  --register       Murivo의 AppID 키(HKEY_CLASSES_ROOT\\AppID)를 쓰고 끝냅니다\n"
           "  --unregister     그 키를 지우고 끝냅니다\n";
}

} // namespace murivo
