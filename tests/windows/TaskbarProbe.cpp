// Stands in for a taskbar that is re-created, which cannot happen under Wine 8: once its shell
// (explorer.exe) is killed, no new one starts, and a restarted tray host gets the icons docked
// again by Wine itself, with no message to the programs. Like a taskbar that went away, the probe
// forgets the icon of the window that owns it (NIM_DELETE), then, like the new taskbar, sends the
// registered "TaskbarCreated" message to every top-level window.
// Usage: murivo_taskbar_probe OWNER-TITLE ICON-ID
// Exit status: 0 when the icon was removed and the message went out, 1 when there was no such
// window or icon, 2 on a bad command line.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const HWND owner = FindWindowW(nullptr, argv[1]);
    if (!owner)
        return 1;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner;
    icon.uID = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10));
    if (!Shell_NotifyIconW(NIM_DELETE, &icon))
        return 1;
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return 0;
}
