// The desktop entry in $XDG_DATA_HOME/applications; on Windows the AppID keys
// (platform/windows/AppIdRegistration.cpp).
#include "platform/AppRegistration.h"

#include "platform/DesktopEntryExec.h"
#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"
#include "text/TextTable.h"

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return UserDataHome() / "applications" / (std::string(desktop::kAppId) + ".desktop");
}

bool RegisterApplication(const std::filesystem::path& executable) {
    if (!executable.is_absolute() || UserDataHome().empty())
        return false;
    const std::string id(desktop::kAppId);
    return desktop::WriteDesktopEntryFile(ApplicationEntryPath(),
                                          {
                                              {"Type", "Application"},
                                              {"Name", "Murivo"},
                                              {"Comment", SourceText(TextId::kTrayTip)},
                                              {"Exec", exec::QuoteArgument(executable.string())},
                                              {"Icon", id},
                                              {"Terminal", "false"},
                                              {"Categories", "Utility;DesktopSettings;"},
                                          });
}

bool UnregisterApplication() {
    return desktop::RemoveDesktopEntryFile(ApplicationEntryPath());
}

} // namespace murivo
