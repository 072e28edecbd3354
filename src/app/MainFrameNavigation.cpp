#include "app/MainFrame.h"

// The navigation dialog's part of the frame.

void CMainFrame::DestroyNaviDlg() {}
