// The frame's folder scan against its event loop, on the settings file given (offscreen, no
// tray: the icon's add fails at once, as on a desktop without one).
//
//   murivo_bench_scan_stall SETTINGS_FILE
//     Creates the frame the way the program does, then presses OK in the settings dialog once the
//     start's list is ready, so that the same folders are scanned again. A 1 ms probe timer
//     measures the event loop's longest stall while each scan runs (from OnCreate's return, and
//     from the settings command's return, until the list is in use). Prints one JSON object:
//     how long OnCreate took (the icon is added at its end), how long each scan took until its
//     list was in use, how long the settings command took from OK until it returned, the longest
//     stalls, and the pictures found.
#include "app/MainFrame.h"
#include "core/TrayMenu.h"
#include "settings/IniLocation.h"
#include "ui/SetWallPaperDlg.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The longest gap between two ticks of a 1 ms timer while `measuring` is set.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (measuring)
                longest = std::max(longest, Ms(now - m_last));
            m_last = now;
        });
        m_last = Clock::now();
        m_timer.start(1);
    }
    // Measures from now on, afresh.
    void Restart() {
        m_last = Clock::now();
        longest = 0;
        measuring = true;
    }
    bool measuring = false;
    double longest = 0;

private:
    QTimer m_timer;
    Clock::time_point m_last;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: murivo_bench_scan_stall SETTINGS_FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // the settings dialog is the only window
    murivo::SetIniPathOverride(argv[1]);
    CMainFrame frame;
    StallProbe probe;

    const Clock::time_point start = Clock::now();
    frame.OnCreate();
    const double createMs = Ms(Clock::now() - start);
    probe.Restart();
    double startScanMs = 0, okMs = 0, okScanMs = 0, startStall = 0;
    Clock::time_point okAt;
    int lists = 0;
    QObject::connect(&frame, &CMainFrame::listReady, [&] {
        if (++lists == 1) {
            startScanMs = Ms(Clock::now() - start);
            startStall = probe.longest;
            probe.measuring = false;
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(0, [&] {
                    if (CSetWallPaperDlg* dialog = CSetWallPaperDlg::OpenInstance()) {
                        okAt = Clock::now();
                        dialog->OnBnClickedOk();
                    }
                });
                frame.OnTrayCommand(ID_TRAY_SETTINGS);
                okMs = Ms(Clock::now() - okAt);
                // The dialog's own work is behind; from here on the loop only waits for the scan.
                probe.Restart();
            });
        } else {
            okScanMs = Ms(Clock::now() - okAt);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    app.exec();
    std::printf("{\"create_ms\": %.2f, \"start_scan_ms\": %.1f, \"start_stall_ms\": %.2f, "
                "\"ok_returns_ms\": %.2f, \"ok_scan_ms\": %.1f, \"ok_stall_ms\": %.2f, "
                "\"pictures\": %zu}\n",
                createMs, startScanMs, startStall, okMs, okScanMs, probe.longest,
                frame.m_wallPaper.Count());
    frame.OnDestroy();
    return 0;
}
