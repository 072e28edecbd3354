#include "app/MainFrame.h"

bool CMainFrame::RunSettingsDialog() {
    StopRotationTimer();
    return false;
}
