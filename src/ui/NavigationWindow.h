#pragma once

class CWallNaviDlg;
class CWallPaper;

namespace murivo {

// The frame's one navigation window (CWallNaviDlg): made on first use, brought forward after.
class NavigationWindow {
public:
    // Shows `dialog` for `list`, in front and with the keyboard; makes it first when it is null.
    static void Show(CWallNaviDlg*& dialog, CWallPaper& list);
    // Deletes the window and its object; null does nothing.
    static void Destroy(CWallNaviDlg* dialog);
};

} // namespace murivo
