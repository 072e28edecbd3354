#include "app/MainFrame.h"

// The notification-area icon's part of the frame.

void CMainFrame::PutTrayIconInPlace() {}

void CMainFrame::DestroyTrayIconImage() {}
