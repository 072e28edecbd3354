#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace murivo {

// The system's own command link control: a child window that fills a host window of the caller
// and draws the whole control (arrow, title, note, hover, pressed and focus looks) itself.
class INativeCommandLink {
public:
    // What the control tells its host.
    struct Events {
        // The control was clicked, with the mouse or its own key (Space).
        std::function<void()> clicked;
        // The control took the keyboard focus by itself (a mouse press on it).
        std::function<void()> focused;
    };

    virtual ~INativeCommandLink() = default;

    // The control's window handle, for tests.
    virtual std::uintptr_t Handle() const = 0;
    // Fills the host's client area again, after the host changed its size. (The control also
    // follows the host's own size notices, which come with a change of the screen's resolution
    // that leaves the host's size in device-independent pixels as it was.)
    virtual void FillHost() = 0;
    virtual void SetTitle(const std::u16string& title) = 0;
    // The face and the character height in device-independent pixels (the cell without its
    // internal leading); the control scales it to the host's resolution.
    virtual void SetFont(const std::u16string& face, int pixelHeight) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Gives the control the keyboard focus, or takes it back to `window` (the host's top-level
    // window) when the control holds it.
    virtual void TakeFocus() = 0;
    virtual void ReleaseFocus(std::uintptr_t window) = 0;

    // The note messages, answered by the control. GetNote reports the error the control left
    // behind in `*error` (0 on success).
    virtual bool SetNote(const std::u16string& note) = 0;
    virtual int GetNoteLength() const = 0;
    virtual bool GetNote(char16_t* buffer, std::uint32_t* size, std::uint32_t* error) const = 0;

    // Offers a message the host window received (the system's message record, as the host's
    // toolkit hands it over); true when it was the control's notification, which is then
    // consumed with `*result`.
    virtual bool HostMessage(void* message, std::intptr_t* result) = 0;
};

// A new control in the host window that `host` gives (a native window handle), with the given
// events; null where the system has no such control (always from the Linux one in
// platform/linux/CommandLinkSupport.cpp), and then `host` is never asked.
std::unique_ptr<INativeCommandLink>
CreateNativeCommandLink(const std::function<std::uintptr_t()>& host,
                        INativeCommandLink::Events events);

} // namespace murivo
