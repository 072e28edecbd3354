#include "app/MainFrame.h"

#include "ui/WallNaviDlg.h"

// The navigation dialog's part of the frame.

void CMainFrame::DestroyNaviDlg() {
    // The window goes with the object; the pointer is not cleared because the frame is ending.
    delete m_pNaviDlg;
}

void CMainFrame::ShowNaviDlg() {
    // Stepping by hand stops the automatic rotation, until the user resumes it.
    StopRotationTimer();
    if (m_pNaviDlg != nullptr) {
        m_pNaviDlg->m_pWallPaper = &m_wallPaper;
        m_pNaviDlg->show();
        m_pNaviDlg->raise();
        m_pNaviDlg->activateWindow();
        // The keyboard goes back to the control that had it, as a dialog given the focus does.
        if (QWidget* control = m_pNaviDlg->focusWidget())
            control->setFocus(Qt::ActiveWindowFocusReason);
        else
            m_pNaviDlg->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    m_pNaviDlg = new CWallNaviDlg();
    m_pNaviDlg->Create(nullptr);
    m_pNaviDlg->m_pWallPaper = &m_wallPaper;
    m_pNaviDlg->show();
}
