#pragma once

#include <windows.h>

#include <string>

#include "platform/INativeCommandLink.h"

namespace murivo {

// A BS_COMMANDLINK button of comctl32 6 (the program's manifest asks for it) filling its host
// window. BN_CLICKED reaches the host's window procedure, which hands it back through
// HostMessage. Keys other than Space go on to the host, so that the host's toolkit still sees
// Tab, Return and Escape while the control holds the focus.
class Win32CommandLink final : public INativeCommandLink {
public:
    // Null window when the control cannot be made.
    Win32CommandLink(HWND host, Events events);
    ~Win32CommandLink() override;
    Win32CommandLink(const Win32CommandLink&) = delete;
    Win32CommandLink& operator=(const Win32CommandLink&) = delete;

    bool IsValid() const { return m_hwnd != nullptr; }

    std::uintptr_t Handle() const override;
    void FillHost() override;
    void SetTitle(const std::u16string& title) override;
    void SetFont(const std::u16string& face, int pixelHeight) override;
    void SetEnabled(bool enabled) override;
    void TakeFocus() override;
    void ReleaseFocus(std::uintptr_t window) override;
    bool SetNote(const std::u16string& note) override;
    int GetNoteLength() const override;
    bool GetNote(char16_t* buffer, std::uint32_t* size, std::uint32_t* error) const override;
    bool HostMessage(void* message, std::intptr_t* result) override;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    // The font of `m_fontFace` and `m_fontHeight` at the host's resolution.
    void ApplyFont();

    HWND m_host;
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    std::u16string m_fontFace;
    int m_fontHeight = 0; // device-independent pixels
    Events m_events;
};

} // namespace murivo
