#include "platform/PlatformSession.h"

#include <windows.h>

#include <ole2.h>

#include "MurivoResource.h"

namespace murivo {
namespace {

std::wstring ResourceString(UINT id) {
    const wchar_t* text = nullptr;
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

void ShowMessageBox(const std::wstring& text) {
    // The application's name (IDS_APP_TITLE) as the caption, one OK button.
    MessageBoxW(nullptr, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
}

} // namespace

PlatformSession::~PlatformSession() {
    if (m_bStarted)
        OleUninitialize();
}

bool PlatformSession::Start(Notice notice) {
    if (m_bStarted)
        return true;
    // S_FALSE (already initialised in this apartment) counts too, and is balanced the same way.
    if (SUCCEEDED(OleInitialize(nullptr))) {
        m_bStarted = true;
        return true;
    }
    (notice != nullptr ? notice : &ShowMessageBox)(ResourceString(IDS_OLE_INIT_FAILED));
    return false;
}

} // namespace murivo
