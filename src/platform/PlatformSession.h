#pragma once

#include <string>

namespace murivo {

// The system services the process needs before anything else runs. On Windows that is COM (OLE)
// in a single-threaded apartment on the calling thread: the registration switches, the shell's
// desktop object and the dialogs use it. Linux needs nothing of the kind.
class PlatformSession {
public:
    // Tells the user why the program cannot start (the text of string 100).
    using Notice = void (*)(const std::wstring& text);

    PlatformSession() = default;
    // Ends what Start began, on the same thread.
    ~PlatformSession();
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    // False when the services cannot be had; `notice` (by default a message box) has then told
    // the user, and the program ends.
    bool Start(Notice notice = nullptr);

private:
    // Only Windows starts something that the destructor ends.
    [[maybe_unused]] bool m_bStarted = false;
};

} // namespace murivo
