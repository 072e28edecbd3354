#include "platform/qt/SignalBridge.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "settings/AtomicFile.h"

namespace {
int g_pipe[2] = {-1, -1};
timer_t g_watchdog{};
bool g_haveWatchdog = false;
std::atomic<bool> g_watchdogArmed{false};
std::atomic<long long> g_signalAtNs{0};

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Fires the watchdog once, `ms` from now. Only async-signal-safe calls.
void ArmWatchdog(int ms) {
    itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
    timer_settime(g_watchdog, 0, &when, nullptr);
}
} // namespace

void murivo::SignalBridge::InstallHandlers() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The watchdog's timer and handler are ready before any signal can need them.
    struct sigaction watchdog {};
    watchdog.sa_handler = &murivo::SignalBridge::OnWatchdog;
    sigemptyset(&watchdog.sa_mask);
    watchdog.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &watchdog, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    g_haveWatchdog = timer_create(CLOCK_MONOTONIC, &event, &g_watchdog) == 0;

    struct sigaction action {};
    action.sa_handler = &murivo::SignalBridge::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

murivo::SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    InstallHandlers();
    if (g_pipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &murivo::SignalBridge::Drain);
}

murivo::SignalBridge::~SignalBridge() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

void murivo::SignalBridge::OnSignal(int signal) {
    const int savedErrno = errno;
    char byte = static_cast<char>(signal);
    // Only async-signal-safe work here; a full pipe means a wake-up is already pending.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
    if (!g_watchdogArmed.exchange(true)) {
        g_signalAtNs.store(NowNs());
        if (g_haveWatchdog)
            ArmWatchdog(kWatchdogMs);
        else
            alarm(1); // no timer of its own: whole seconds only, so the first that fits
    }
    errno = savedErrno;
}

void murivo::SignalBridge::OnWatchdog(int) {
    if (!g_watchdogArmed.load())
        return; // not ours: no termination was asked for
    const long long waitedMs = (NowNs() - g_signalAtNs.load()) / 1'000'000;
    if (g_haveWatchdog && murivo::AtomicWriteInProgress() && waitedMs < kHardLimitMs) {
        ArmWatchdog(10); // let the save finish
        return;
    }
    _exit(0);
}

void murivo::SignalBridge::Drain() {
    char buffer[16];
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT terminationRequested();
}
