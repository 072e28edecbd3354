// The desktop entry; a Windows build registers its AppID instead (platform/windows).
#ifndef _WIN32

#include "platform/AppRegistration.h"

#include "platform/DesktopEntryExec.h"
#include "platform/DesktopEntryFile.h"
#include "settings/IniLocation.h"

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
                                              {"Comment", "윈도우 바탕화면 배경 변경"},
                                              {"Exec", exec::QuoteArgument(executable.string())},
                                              {"Icon", id},
                                              {"Terminal", "false"},
                                              {"Categories", "Utility;DesktopSettings;"},
                                          });
}

bool UnregisterApplication() { return desktop::RemoveDesktopEntryFile(ApplicationEntryPath()); }

} // namespace murivo

#endif
