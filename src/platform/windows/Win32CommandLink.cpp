#include "platform/windows/Win32CommandLink.h"

#include <commctrl.h>

namespace murivo {

std::unique_ptr<INativeCommandLink>
CreateNativeCommandLink(const std::function<std::uintptr_t()>& host,
                        INativeCommandLink::Events events) {
    auto control =
        std::make_unique<Win32CommandLink>(reinterpret_cast<HWND>(host()), std::move(events));
    if (!control->IsValid())
        return nullptr;
    return control;
}

} // namespace murivo

namespace murivo {

namespace {

constexpr UINT_PTR kSubclassId = 1;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool IsKeyMessage(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return true;
    default:
        return false;
    }
}

} // namespace

Win32CommandLink::Win32CommandLink(HWND host, Events events)
    : m_host(host), m_events(std::move(events)) {
    // The button class of comctl32 6 has to be registered before the first such window.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    RECT client{};
    GetClientRect(host, &client);
    m_hwnd = CreateWindowExW(
        0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_COMMANDLINK, 0, 0, client.right,
        client.bottom, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd)
        return;
    // A button of the older class knows no command link: it would answer every note message
    // with FALSE, and a note set now must come back.
    if (!SendMessageW(m_hwnd, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(L""))) {
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        return;
    }
    SetWindowSubclass(m_hwnd, &Win32CommandLink::SubclassProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
}

Win32CommandLink::~Win32CommandLink() {
    if (m_hwnd) {
        RemoveWindowSubclass(m_hwnd, &Win32CommandLink::SubclassProc, kSubclassId);
        DestroyWindow(m_hwnd);
    }
    if (m_font)
        DeleteObject(m_font);
}

std::uintptr_t Win32CommandLink::Handle() const {
    return reinterpret_cast<std::uintptr_t>(m_hwnd);
}

void Win32CommandLink::FillHost() {
    if (!m_hwnd)
        return;
    RECT client{};
    GetClientRect(m_host, &client);
    MoveWindow(m_hwnd, 0, 0, client.right, client.bottom, TRUE);
}

void Win32CommandLink::SetTitle(const std::u16string& title) {
    if (m_hwnd)
        SetWindowTextW(m_hwnd, Wide(title));
}

void Win32CommandLink::SetFont(const std::u16string& face, int pixelHeight) {
    m_fontFace = face;
    m_fontHeight = pixelHeight;
    ApplyFont();
}

void Win32CommandLink::ApplyFont() {
    if (!m_hwnd || m_fontHeight <= 0)
        return;
    const UINT dpi = GetDpiForWindow(m_host);
    const int height =
        MulDiv(m_fontHeight, dpi != 0 ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI,
               USER_DEFAULT_SCREEN_DPI);
    HFONT font = CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Wide(m_fontFace));
    if (!font)
        return;
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_font)
        DeleteObject(m_font);
    m_font = font;
}

void Win32CommandLink::SetEnabled(bool enabled) {
    if (m_hwnd)
        EnableWindow(m_hwnd, enabled);
}

void Win32CommandLink::TakeFocus() {
    if (m_hwnd && GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
}

void Win32CommandLink::ReleaseFocus(std::uintptr_t window) {
    if (m_hwnd && GetFocus() == m_hwnd)
        SetFocus(reinterpret_cast<HWND>(window));
}

bool Win32CommandLink::SetNote(const std::u16string& note) {
    if (!m_hwnd)
        return false;
    return SendMessageW(m_hwnd, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(Wide(note))) != FALSE;
}

int Win32CommandLink::GetNoteLength() const {
    if (!m_hwnd)
        return 0;
    return static_cast<int>(SendMessageW(m_hwnd, BCM_GETNOTELENGTH, 0, 0));
}

bool Win32CommandLink::GetNote(char16_t* buffer, std::uint32_t* size, std::uint32_t* error) const {
    SetLastError(ERROR_SUCCESS);
    static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
    const bool ok = m_hwnd && SendMessageW(m_hwnd, BCM_GETNOTE, reinterpret_cast<WPARAM>(size),
                                           reinterpret_cast<LPARAM>(buffer)) != FALSE;
    *error = ok ? 0 : GetLastError();
    return ok;
}

bool Win32CommandLink::HostMessage(void* message, std::intptr_t* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (!m_hwnd)
        return false;
    if (msg->message == WM_ERASEBKGND || msg->message == WM_PRINTCLIENT) {
        // The themed control asks its parent for the background behind it
        // (DrawThemeParentBackground); the host would leave it black. A dialog's face is what a
        // dialog template would show there.
        RECT client{};
        GetClientRect(msg->hwnd, &client);
        FillRect(reinterpret_cast<HDC>(msg->wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        *result = TRUE;
        return true;
    }
    if (msg->message == WM_SIZE || msg->message == WM_DPICHANGED_AFTERPARENT) {
        // The host's toolkit goes on with the message too.
        FillHost();
        if (msg->message == WM_DPICHANGED_AFTERPARENT)
            ApplyFont();
        return false;
    }
    if (msg->message != WM_COMMAND || reinterpret_cast<HWND>(msg->lParam) != m_hwnd ||
        HIWORD(msg->wParam) != BN_CLICKED)
        return false;
    *result = 0;
    if (m_events.clicked)
        m_events.clicked();
    return true;
}

LRESULT CALLBACK Win32CommandLink::SubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* control = reinterpret_cast<Win32CommandLink*>(self);
    if (IsKeyMessage(message) && wParam != VK_SPACE)
        return SendMessageW(control->m_host, message, wParam, lParam);
    if (message == WM_SETFOCUS && control->m_events.focused)
        control->m_events.focused();
    if (message == WM_NCDESTROY) {
        // The host went first and took the control with it.
        RemoveWindowSubclass(hwnd, &Win32CommandLink::SubclassProc, kSubclassId);
        control->m_hwnd = nullptr;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace murivo
