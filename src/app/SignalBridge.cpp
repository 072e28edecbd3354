#include "app/SignalBridge.h"

#ifdef _WIN32

// Windows sends a GUI program no termination signals: the exit command, or anything else that
// quits Qt's event loop, ends it. The bridge stays, so the callers need no switch.
void SignalBridge::InstallHandlers() {}
SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {}
SignalBridge::~SignalBridge() = default;
void SignalBridge::OnSignal(int) {}
void SignalBridge::Drain() {}

#else

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
}

void SignalBridge::InstallHandlers() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = &SignalBridge::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    InstallHandlers();
    if (g_pipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalBridge::Drain);
}

SignalBridge::~SignalBridge() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

void SignalBridge::OnSignal(int signal) {
    char byte = static_cast<char>(signal);
    // Only async-signal-safe work here; a full pipe means a wake-up is already pending.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
}

void SignalBridge::Drain() {
    char buffer[16];
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT terminationRequested();
}

#endif
