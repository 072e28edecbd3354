#include "app/MainFrame.h"

#include "ui/WallNaviDlg.h"

// The navigation dialog's part of the frame.

void CMainFrame::DestroyNaviDlg() {
    // The window goes with the object; the pointer is not cleared because the frame is ending.
    delete m_pNaviDlg;
}
