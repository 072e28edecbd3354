#pragma once

#include <QDBusConnection>

#include <functional>
#include <string>

#include "platform/WallpaperChoice.h"

namespace murivo {

// What this session offers, as the wallpaper backends' fallbacks need to know it. The live probe
// asks the real environment and session bus; tests hand in their own.
struct SessionProbe {
    EnvLookup env;
    // A D-Bus name on the session bus that has an owner now, or that the bus starts on demand.
    std::function<bool(const std::string& busName)> busNameAvailable;

    // The full path of `program` found in the PATH this probe reads, or "" when there is none.
    std::string FindProgram(const std::string& program) const;
    bool HasProgram(const std::string& program) const { return !FindProgram(program).empty(); }
    // The variable names a Unix socket that exists.
    bool VariableNamesSocket(const char* variable) const;
};

// Whether `busName` has an owner on `bus` now, or is one the bus starts on demand.
bool BusOffersName(const QDBusConnection& bus, const std::string& busName);

// The real environment and session bus.
SessionProbe LiveSessionProbe();

} // namespace murivo
