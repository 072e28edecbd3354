#pragma once

namespace murivo {

// The dialogs and menus that run a nested event loop.
class ModalWindows {
public:
    // Ends the loop of the modal dialog (rejected) and of the popup menu (closed) open now, so
    // that nothing resumes on an object torn down meanwhile.
    static void CloseAll();
};

} // namespace murivo
