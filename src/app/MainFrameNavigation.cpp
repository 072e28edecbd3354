#include "app/MainFrame.h"

#include "ui/NavigationWindow.h"

// The navigation dialog's part of the frame.

void CMainFrame::DestroyNaviDlg() {
    // The window goes with the object; the pointer is not cleared because the frame is ending.
    murivo::NavigationWindow::Destroy(m_pNaviDlg);
}

void CMainFrame::ShowNaviDlg() {
    // Stepping by hand stops the automatic rotation, until the user resumes it.
    StopRotationTimer();
    murivo::NavigationWindow::Show(m_pNaviDlg, m_wallPaper);
}
