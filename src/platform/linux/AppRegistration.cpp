// The desktop entry in $XDG_DATA_HOME/applications; on Windows the AppID keys
// (platform/windows/AppIdRegistration.cpp).
#include "platform/AppRegistration.h"

#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"
#include "text/TextTable.h"

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return UserDataHome() / "applications" / (std::string(kDesktopAppId) + ".desktop");
}

bool RegisterApplication(const std::filesystem::path& executable) {
    return !UserDataHome().empty() &&
           WriteProgramEntry(ApplicationEntryPath(), executable,
                             {
                                 {"Comment", SourceText(TextId::kTrayTip)},
                                 {"Categories", "Utility;DesktopSettings;"},
                             });
}

bool UnregisterApplication() {
    return RemoveDesktopEntryFile(ApplicationEntryPath());
}

} // namespace murivo
