#pragma once

#include <QTest>

#include "app/MainFrame.h"

namespace murivo {

// Runs the event loop until the frame's folder scan has delivered its list; false if it has not
// within 30 s.
inline bool WaitForList(CMainFrame& frame) {
    return QTest::qWaitFor([&frame] { return !frame.IsScanning(); }, 30'000);
}

} // namespace murivo
