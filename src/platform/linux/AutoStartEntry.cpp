// The autostart record as a freedesktop autostart entry
// ($XDG_CONFIG_HOME/autostart/net.murivo.Murivo.desktop).
#include "platform/AutoStart.h"

#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"

#include <string>
#include <vector>

namespace murivo {

std::filesystem::path AutoStartEntryPath() {
    std::filesystem::path config = UserConfigHome();
    if (config.empty())
        return {};
    return config / "autostart" / (std::string(kDesktopAppId) + ".desktop");
}

bool RegisterAutoStart(const std::filesystem::path& executable) {
    const std::filesystem::path entry = AutoStartEntryPath();
    // A program that runs with its own settings file starts with it at log-on too.
    std::vector<std::string> arguments;
    if (const std::filesystem::path config = IniPathOverride(); !config.empty())
        arguments = {"--config", config.string()};
    return !entry.empty() &&
           WriteProgramEntry(entry, executable, arguments, {{"X-GNOME-Autostart-enabled", "true"}});
}

bool UnregisterAutoStart() {
    const std::filesystem::path entry = AutoStartEntryPath();
    return entry.empty() || RemoveDesktopEntryFile(entry);
}

} // namespace murivo
