#include "platform/AppRegistration.h"

#include <system_error>

#include "platform/DesktopEntryExec.h"
#include "settings/AtomicFile.h"
#include "settings/IniLocation.h"

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return UserDataHome() / "applications" / kDesktopEntryName;
}

bool RegisterApplication(const std::filesystem::path& executable) {
    if (executable.empty() || UserDataHome().empty())
        return false;
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Murivo\n"
                        "Comment=윈도우 바탕화면 배경 변경\n"
                        "Exec=" +
                        exec::EscapeValue(exec::QuoteArgument(executable.string())) +
                        "\n"
                        "Icon=murivo\n"
                        "Terminal=false\n"
                        "Categories=Utility;DesktopSettings;\n";
    std::filesystem::path file = ApplicationEntryPath();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileAtomically(file, entry);
}

bool UnregisterApplication() {
    std::error_code ec;
    std::filesystem::remove(ApplicationEntryPath(), ec);
    return !ec;
}

} // namespace murivo
