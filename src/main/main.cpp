#include "platform/PlatformSession.h"
#include "start/DesktopEntry.h"
#include "start/StartUp.h"

#ifdef MURIVO_DESKTOP_MODULE
#include <dlfcn.h>

#include <iostream>

#include "settings/IniLocation.h"

namespace {

// The module sits beside the executable in the build folder, and in the program's own library
// folder once installed.
int RunDesktopModule(const murivo::DesktopStart& start) {
    const std::filesystem::path folder = murivo::ExecutablePath().parent_path();
    std::string tried;
    for (const std::filesystem::path& module :
         {folder / MURIVO_DESKTOP_MODULE, folder / MURIVO_DESKTOP_MODULE_FROM_BIN}) {
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            tried += std::string("\n  ") + dlerror();
            continue;
        }
        auto* entry = reinterpret_cast<int (*)(const murivo::DesktopStart*)>(
            dlsym(handle, murivo::kDesktopEntryName));
        if (entry == nullptr) {
            std::cerr << "murivo: " << module.string() << " has no " << murivo::kDesktopEntryName
                      << "\n";
            return 1;
        }
        // Never unloaded: Qt's exit handlers run from its code.
        return entry(&start);
    }
    std::cerr << "murivo: cannot load the desktop program:" << tried << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    murivo::PlatformSession session;
    if (!session.Start())
        return 1;
    return murivo::RunStartUp(argc, argv, &RunDesktopModule);
}

#else

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    // A GUI program started from a console has no standard streams: the answers of --help,
    // --list and the commands go to that console. Redirected streams are kept as they are.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if ((err == nullptr || err == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // COM before anything else, the registration switches included.
    murivo::PlatformSession session;
    if (!session.Start())
        return 1;
    return murivo::RunStartUp(
        argc, argv, [](const murivo::DesktopStart& start) { return MurivoRunDesktop(&start); });
}

#endif
