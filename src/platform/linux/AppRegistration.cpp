// The desktop entry in $XDG_DATA_HOME/applications; on Windows the AppID keys
// (platform/windows/AppIdRegistration.cpp).
#include "platform/AppRegistration.h"

#include "platform/DesktopEntryFile.h"
#include "platform/DesktopEntryTemplate.h"
#include "settings/IniLocation.h"
#include "text/Utf8.h"

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return UserDataHome() / "applications" / (std::string(kDesktopAppId) + ".desktop");
}

bool RegisterApplication(const std::filesystem::path& executable) {
    const std::string exe = executable.string();
    if (!executable.is_absolute() || !IsUtf8(exe) || UserDataHome().empty())
        return false;
    // The installed entry's every key, so this one can take its place in the menu.
    return WriteDesktopEntryText(ApplicationEntryPath(),
                                 FillDesktopEntry(DesktopEntryTemplate(), executable));
}

bool UnregisterApplication() {
    return RemoveDesktopEntryFile(ApplicationEntryPath());
}

} // namespace murivo
