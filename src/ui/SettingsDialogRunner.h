#pragma once

namespace murivo {

// Runs the settings dialog (CSetWallPaperDlg) for the frame, one at a time.
class SettingsDialogRunner {
public:
    // Whether a settings dialog is open, its DoModal running.
    static bool IsOpen();
    // Brings the open dialog forward; false when none is open.
    static bool BringOpenForward();
    // Runs a new dialog modally; true when it was closed with OK.
    static bool Run();
};

} // namespace murivo
