// The desktop entry in $XDG_DATA_HOME/applications; on Windows the AppID keys
// (platform/windows/AppIdRegistration.cpp).
#include "platform/AppRegistration.h"

#include "platform/DesktopEntryExec.h"
#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"
#include "text/TextTable.h"

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return UserDataHome() / "applications" / (std::string(kDesktopAppId) + ".desktop");
}

bool RegisterApplication(const std::filesystem::path& executable) {
    if (!executable.is_absolute() || UserDataHome().empty())
        return false;
    const std::string id(kDesktopAppId);
    return WriteDesktopEntryFile(ApplicationEntryPath(),
                                 {
                                     {"Type", "Application"},
                                     {"Name", "Murivo"},
                                     {"Comment", SourceText(TextId::kTrayTip)},
                                     {"Exec", QuoteArgument(executable.string())},
                                     {"Icon", id},
                                     {"Terminal", "false"},
                                     {"Categories", "Utility;DesktopSettings;"},
                                 });
}

bool UnregisterApplication() {
    return RemoveDesktopEntryFile(ApplicationEntryPath());
}

} // namespace murivo
