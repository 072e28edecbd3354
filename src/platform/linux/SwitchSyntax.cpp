#include "platform/SwitchSyntax.h"

namespace murivo {

bool SlashStartsSwitch() {
    return false;
}

} // namespace murivo
