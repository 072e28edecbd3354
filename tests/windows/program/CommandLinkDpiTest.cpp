// The navigation window's native command links in the real murivo.exe at 100 %, 150 % and 200 %
// (the desktop's LogPixels, which Wine reads when a process starts): each control fills its host
// window in physical pixels, read back from the outside with the Win32 window functions, and the
// window's frame lies inside the work area.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "RunningProgram.h"

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Sets LogPixels for the processes started meanwhile, and puts the old value back.
class ScopedLogPixels {
public:
    ScopedLogPixels() {
        DWORD value = 0, size = sizeof(value);
        if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr,
                         &value, &size) == ERROR_SUCCESS)
            m_previous = value;
        else
            m_previous = 0;
    }
    ~ScopedLogPixels() {
        if (m_previous != 0)
            Set(m_previous);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
    }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

    static bool Set(DWORD dpi) {
        return RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &dpi,
                               sizeof(dpi)) == ERROR_SUCCESS;
    }

private:
    DWORD m_previous; // 0: none was set
};

struct CommandLink {
    SIZE control;
    SIZE host;
};

SIZE ClientSize(HWND hwnd) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

struct Search {
    DWORD process;
    std::vector<CommandLink> links;
    bool inWorkArea = true; // every window searched, with its frame
};

BOOL CALLBACK AddCommandLink(HWND child, LPARAM search) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (std::wstring(name) == L"Button" && (style & BS_TYPEMASK) == BS_COMMANDLINK)
        reinterpret_cast<Search*>(search)->links.push_back(
            {ClientSize(child), ClientSize(GetParent(child))});
    return TRUE;
}

BOOL CALLBACK SearchWindow(HWND top, LPARAM search) {
    DWORD process = 0;
    GetWindowThreadProcessId(top, &process);
    auto* found = reinterpret_cast<Search*>(search);
    if (process == found->process && IsWindowVisible(top)) {
        EnumChildWindows(top, &AddCommandLink, search);
        RECT frame{}, area{};
        GetWindowRect(top, &frame);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        found->inWorkArea = found->inWorkArea && frame.left >= area.left && frame.top >= area.top &&
                            frame.right <= area.right && frame.bottom <= area.bottom;
    }
    return TRUE;
}

Search WindowsOf(DWORD process) {
    Search search{process, {}};
    EnumWindows(&SearchWindow, reinterpret_cast<LPARAM>(&search));
    return search;
}

bool FillTheirHosts(const std::vector<CommandLink>& links) {
    for (const CommandLink& link : links) {
        if (link.host.cx <= 0 || link.control.cx != link.host.cx || link.control.cy != link.host.cy)
            return false;
    }
    return links.size() == 2;
}

std::string Described(const std::vector<CommandLink>& links) {
    std::string text;
    for (const CommandLink& link : links)
        text += " control " + std::to_string(link.control.cx) + "x" +
                std::to_string(link.control.cy) + " in host " + std::to_string(link.host.cx) + "x" +
                std::to_string(link.host.cy) + ";";
    return text;
}

// The navigation window once each of its two command links fills its host, else as it was seen
// last.
Search NavigationWindowAt(DWORD dpi) {
    EXPECT_TRUE(ScopedLogPixels::Set(dpi));
    const std::filesystem::path ini = SettingsFile(L"murivo-program-dpi.ini");
    Program program(ini);
    EXPECT_TRUE(WaitUntilReachable(ini, program));
    EXPECT_EQ(Command(ini, L"--navigate"), 0u);
    Search window{program.Id(), {}};
    const ULONGLONG deadline = GetTickCount64() + kDeadlineMs;
    do {
        window = WindowsOf(program.Id());
        if (FillTheirHosts(window.links))
            break;
        Sleep(100);
    } while (GetTickCount64() < deadline);
    EXPECT_EQ(Command(ini, L"--quit"), 0u);
    EXPECT_EQ(program.Wait(), 0u);
    return window;
}

TEST(CommandLinkDpi, TheNativeControlsFillTheirHostsAtEveryScale) {
    ScopedLogPixels restore;
    const Search first = NavigationWindowAt(96);
    const std::vector<CommandLink>& unscaled = first.links;
    ASSERT_TRUE(FillTheirHosts(unscaled)) << "96 DPI:" << Described(unscaled);
    EXPECT_TRUE(first.inWorkArea) << "96 DPI: the frame sticks out of the work area";
    for (DWORD dpi : {144u, 192u}) {
        const Search window = NavigationWindowAt(dpi);
        const std::vector<CommandLink>& links = window.links;
        EXPECT_TRUE(FillTheirHosts(links)) << dpi << " DPI:" << Described(links);
        EXPECT_TRUE(window.inWorkArea) << dpi << " DPI: the frame sticks out of the work area";
        // The hosts themselves grew with the scale: else nothing was scaled at all.
        for (size_t i = 0; i < links.size() && i < unscaled.size(); ++i)
            EXPECT_NEAR(links[i].host.cx, unscaled[i].host.cx * static_cast<double>(dpi) / 96,
                        2 + unscaled[i].host.cx * 0.05)
                << dpi << " DPI:" << Described(links);
    }
}

} // namespace
