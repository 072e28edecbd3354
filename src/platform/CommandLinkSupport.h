#pragma once

namespace murivo {

// True where the platform has a command link control of its own to draw the button, decided by
// one version test. Windows has it from major version 6 on (src/platform/windows); Linux has
// none, and the button's own code answers false there.
bool PlatformHasNativeCommandLink();

} // namespace murivo
