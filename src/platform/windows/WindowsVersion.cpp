#include "platform/windows/WindowsVersion.h"

#include <windows.h>

namespace murivo {

unsigned long PlatformMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // Deprecated for its manifest-dependent answer, which is exactly the answer wanted here.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    BOOL ok = GetVersionExW(&info);
#if defined(_MSC_VER)
#pragma warning(pop)
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (!ok)
        return 0;
    return info.dwMajorVersion;
}

} // namespace murivo
