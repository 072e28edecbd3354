#pragma once

#include "start/StartUp.h"

// The desktop program's entry. On Linux it lives in a module of its own that the executable
// loads only when it needs it, so that --list, the registration switches and the commands for a
// running Murivo start without the GUI libraries.
#ifndef MURIVO_DESKTOP_MODULE
#define MURIVO_DESKTOP_EXPORT
#else
#define MURIVO_DESKTOP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" MURIVO_DESKTOP_EXPORT int MurivoRunDesktop(const murivo::DesktopStart* start);

namespace murivo {
// Its name in the module, for dlsym.
inline constexpr const char* kDesktopEntryName = "MurivoRunDesktop";
} // namespace murivo
