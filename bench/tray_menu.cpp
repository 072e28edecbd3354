// The tray menu from the request to show it until its window is on the screen (its first Expose
// from the X server), on the display in DISPLAY.
//
//   murivo_bench_tray_menu SHOWINGS
//     Shows the tray menu's nine rows SHOWINGS times at a point of the screen, each time as the
//     program does (one menu made once, its pause row relabelled when it changed) and, in turn,
//     as it did before (a menu made anew for each showing). Prints the medians in milliseconds
//     as JSON.
#include "core/TrayMenu.h"
#include "ui/QtTrayMenu.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Quits `loop` at the first Expose of the window it watches.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

// Shows `menu` with `rows` and returns the milliseconds until its window is exposed.
double ShowOnce(QMenu& menu, const std::vector<TrayMenuItem>& rows) {
    QEventLoop loop;
    ExposeWatch watch(loop);
    const Clock::time_point start = Clock::now();
    murivo::FillQtMenu(menu, rows);
    menu.winId(); // the window exists before the filter is put on it
    menu.windowHandle()->installEventFilter(&watch);
    menu.popup(QPoint(400, 300));
    QTimer::singleShot(2000, &loop, &QEventLoop::quit); // never wait for ever
    loop.exec();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    menu.windowHandle()->removeEventFilter(&watch);
    menu.close();
    // Let the unmap go through before the next showing.
    QEventLoop settle;
    QTimer::singleShot(20, &settle, &QEventLoop::quit);
    settle.exec();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: murivo_bench_tray_menu SHOWINGS\n");
        return 2;
    }
    QApplication app(argc, argv);
    const int showings = std::atoi(argv[1]);
    QMenu kept;
    std::vector<double> keptMs, freshMs;
    for (int i = 0; i < showings; ++i) {
        // The pause row changes every other time, as after a pause or resume between clicks.
        const std::vector<TrayMenuItem> rows = murivo::BuildTrayMenu(i % 4 < 2);
        keptMs.push_back(ShowOnce(kept, rows));
        auto fresh = std::make_unique<QMenu>();
        freshMs.push_back(ShowOnce(*fresh, rows));
    }
    std::printf(
        "{\"kept_median_ms\": %.2f, \"made_each_time_median_ms\": %.2f, \"showings\": %d}\n",
        Median(keptMs), Median(freshMs), showings);
    return 0;
}
