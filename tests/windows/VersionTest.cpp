/*
 * Checks the Windows major version the program sees and whether it leaves the command link button
 * to the platform. Wine can report a chosen version to a single program, so one test runs a small
 * probe under several versions and reads both answers from its exit code. The other test asks the
 * same functions in this process and checks that they agree.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/CommandLinkSupport.h"
#include "platform/windows/WindowsVersion.h"
#include "settings/IniLocation.h"

namespace {

// Wine's setting of the Windows version it reports to one program (by file name).
const std::wstring kProbeDefaults =
    std::wstring(L"Software\\Wine\\AppDefaults\\") + L"" MURIVO_VERSION_PROBE;

// Runs the probe with Wine pretending to be `version` ("win10", ...); its exit code, or -1.
int RunProbeAs(const wchar_t* version) {
    // The setting has to be in the registry before the probe starts, since it is meant for that
    // process.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProbeDefaults.c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    std::wstring command =
        L"\"" + (murivo::ExecutablePath().parent_path() / MURIVO_VERSION_PROBE).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // This value stays when the probe cannot be started or does not end within 60 seconds. It
    // becomes -1, which no expected code equals.
    DWORD code = static_cast<DWORD>(-1);
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // Removed again so that the chosen version does not outlast this run of the probe.
    RegDeleteKeyW(HKEY_CURRENT_USER, kProbeDefaults.c_str());
    return static_cast<int>(code);
}

TEST(CommandLinkVersionTest, FollowsTheVersionThePrefixReports) {
    struct Case {
        const wchar_t* version;
        unsigned long major;
        bool native;
    } cases[] = {
        // 10 and not 6.2: the manifest lists Windows 10 as supported.
        {L"win10", 10, true}, {L"win81", 6, true},    {L"win7", 6, true},
        {L"vista", 6, true},  {L"winxp64", 5, false}, {L"win2k", 5, false},
    };
    for (const Case& c : cases) {
        // For win10 the code is 10 * 2 + 1 = 21, for winxp64 it is 5 * 2 + 0 = 10. The last bit is
        // the button's answer and the rest is the major version.
        EXPECT_EQ(RunProbeAs(c.version), static_cast<int>(c.major * 2 + (c.native ? 1 : 0)))
            << std::wstring(c.version).c_str();
    }
}

TEST(CommandLinkVersionTest, ThisProcessAnswersFromItsOwnVersion) {
    // Command links came with Windows Vista, whose major version is 6, so that is where the answer
    // changes.
    EXPECT_EQ(murivo::PlatformHasNativeCommandLink(), murivo::PlatformMajorVersion() >= 6);
    EXPECT_GE(murivo::PlatformMajorVersion(), 5u);
}

} // namespace
