// The autostart record as a freedesktop autostart entry
// ($XDG_CONFIG_HOME/autostart/net.murivo.Murivo.desktop).
#include "platform/AutoStart.h"

#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"

#include <string>

namespace murivo {

std::filesystem::path AutoStartEntryPath() {
    std::filesystem::path config = UserConfigHome();
    if (config.empty())
        return {};
    return config / "autostart" / (std::string(kDesktopAppId) + ".desktop");
}

bool RegisterAutoStart(const std::filesystem::path& executable) {
    const std::filesystem::path entry = AutoStartEntryPath();
    return !entry.empty() &&
           WriteProgramEntry(entry, executable, {{"X-GNOME-Autostart-enabled", "true"}});
}

bool UnregisterAutoStart() {
    const std::filesystem::path entry = AutoStartEntryPath();
    return entry.empty() || RemoveDesktopEntryFile(entry);
}

} // namespace murivo
