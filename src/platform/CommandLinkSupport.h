#pragma once

namespace murivo {

// True where the system has a command link control of its own to draw the button, decided by
// one version test. Windows has it from major version 6 on (GetVersionExW); Linux has none.
bool PlatformHasNativeCommandLink();

} // namespace murivo
