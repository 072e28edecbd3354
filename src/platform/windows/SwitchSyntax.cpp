#include "platform/SwitchSyntax.h"

namespace murivo {

bool SlashStartsSwitch() {
    return true;
}

} // namespace murivo
