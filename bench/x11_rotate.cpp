// In-process measurements of the X11 backend on the display in DISPLAY.
//
//   murivo_bench_x11_rotate rotate FOLDER TICKS INTERVAL_MS
//     Rotates the pictures below FOLDER the way the program does (CWallPaper with its hint of
//     the next picture) on a timer. Prints, per tick, how long it took from the tick until
//     another client saw the new _XROOTPMAP_ID, and the longest the event loop stood still
//     (a 1 ms probe timer's longest gap) while rotating, at a tick, and during as long a time
//     before the rotation with nothing to do; one JSON object on the last line.
//   murivo_bench_x11_rotate cost PICTURE RUNS
//     The cost of one change inside the running program: prepare and publish PICTURE RUNS
//     times on this thread; prints the median wall and CPU milliseconds as JSON.
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/X11RootWallpaperPicture.h"
#include "rotation/WallPaper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string List(const std::vector<double>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.2f", i ? ", " : "", values[i]);
        out += number;
    }
    return out + "]";
}

// Another client on the display, noting when the root's _XROOTPMAP_ID changes.
class PropertySpy {
public:
    bool Start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "_XROOTPMAP_ID";
        auto* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~PropertySpy() {
        if (m_thread.joinable()) {
            Stop();
        }
    }

private:
    void Stop() {
        // A request whose event wakes the thread, which then sees the flag.
        m_stop = true;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        const char name[] = "MURIVO_BENCH_WAKE";
        auto* atom =
            xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, sizeof name - 1, name), nullptr);
        const uint32_t one = 1;
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 32,
                            1, &one);
        std::free(atom);
        xcb_flush(other);
        m_thread.join();
        xcb_disconnect(other);
        xcb_disconnect(m_connection);
    }

public:
    std::vector<Clock::time_point> Changes() {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }

private:
    void Run() {
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_wait_for_event(m_connection);
            if (!event) {
                return;
            }
            const auto now = Clock::now();
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == m_atom) {
                std::lock_guard lock(m_mutex);
                m_changes.push_back(now);
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_changes;
};

int Rotate(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string folder = argv[2];
    const int ticks = std::atoi(argv[3]);
    const int interval = std::atoi(argv[4]);
    murivo::X11RootWallpaper backend;
    CWallPaper::SetWallpaperSetter(&backend);
    CWallPaper list;
    list.AddFolder(folder);
    if (list.Count() == 0) {
        std::fprintf(stderr, "no pictures below %s\n", folder.c_str());
        return 1;
    }
    PropertySpy spy;
    if (!spy.Start()) {
        std::fprintf(stderr, "cannot connect to the display\n");
        return 1;
    }
    std::vector<Clock::time_point> tickTimes;
    // The probe's longest gaps: while nothing changes (the machine's own noise), while rotating,
    // and of the gaps that hold a tick (the change's own share).
    Clock::time_point lastProbe = Clock::now();
    double quietStall = 0;
    double rotatingStall = 0;
    double tickStall = 0;
    bool rotating = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double gap = Ms(now - lastProbe);
        if (!rotating) {
            quietStall = std::max(quietStall, gap);
        } else {
            rotatingStall = std::max(rotatingStall, gap);
            if (!tickTimes.empty() && tickTimes.back() >= lastProbe) {
                tickStall = std::max(tickStall, gap);
            }
        }
        lastProbe = now;
    });
    QTimer rotation;
    rotation.setTimerType(Qt::PreciseTimer);
    rotation.setInterval(interval);
    QObject::connect(&rotation, &QTimer::timeout, [&] {
        if (int(tickTimes.size()) == ticks) {
            rotation.stop();
            // Let the last one's picture ahead finish, then stop.
            QTimer::singleShot(interval, &app, &QCoreApplication::quit);
            return;
        }
        rotating = true;
        tickTimes.push_back(Clock::now());
        list.NextWallPaper();
    });
    // As the program starts its rotation: the first tick's picture is prepared ahead.
    list.PrefetchNext();
    probe.start();
    lastProbe = Clock::now();
    // First as long with the probe alone, once the first picture is ready.
    QTimer::singleShot(ticks * interval, &rotation, [&] { rotation.start(); });
    app.exec();
    CWallPaper::SetWallpaperSetter(nullptr);

    const std::vector<Clock::time_point> changes = spy.Changes();
    std::vector<double> latencies;
    for (const auto tick : tickTimes) {
        const auto seen = std::find_if(changes.begin(), changes.end(),
                                       [&](Clock::time_point change) { return change >= tick; });
        if (seen != changes.end()) {
            latencies.push_back(Ms(*seen - tick));
        }
    }
    std::printf("{\"ticks\": %zu, \"changes_seen\": %zu, \"latency_ms\": %s, "
                "\"latency_median_ms\": %.2f, \"longest_stall_ms\": %.2f, "
                "\"longest_stall_at_tick_ms\": %.2f, \"longest_stall_quiet_ms\": %.2f}\n",
                tickTimes.size(), latencies.size(), List(latencies).c_str(), Median(latencies),
                rotatingStall, tickStall, quietStall);
    return latencies.size() == tickTimes.size() ? 0 : 1;
}

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int Cost(char** argv) {
    const std::string picture = argv[2];
    const int runs = std::atoi(argv[3]);
    const std::atomic<bool> never{false};
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpuStart = CpuMs();
        std::string why;
        auto prepared = murivo::X11RootWallpaperPicture::Prepare({}, picture, never, why);
        if (!prepared ||
            prepared->Publish(why) != murivo::X11RootWallpaperPicture::Publication::kShown) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        prepared.reset();
        cpu.push_back(CpuMs() - cpuStart);
        wall.push_back(Ms(Clock::now() - start));
    }
    std::printf("{\"wall_median_ms\": %.2f, \"cpu_median_ms\": %.2f}\n", Median(wall), Median(cpu));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "rotate") == 0) {
        return Rotate(argc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], "cost") == 0) {
        return Cost(argv);
    }
    std::fprintf(stderr, "usage: %s rotate FOLDER TICKS INTERVAL_MS\n       %s cost PICTURE RUNS\n",
                 argv[0], argv[0]);
    return 2;
}
