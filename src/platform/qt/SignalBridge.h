#pragma once

#include <QObject>

class QSocketNotifier;

namespace murivo {

// Turns SIGTERM and SIGINT into a Qt signal on the interface thread (self-pipe), so that they end
// the program through the same tear-down as the exit command.
//
// The first signal also starts a watchdog: when the program is still there kWatchdogMs later
// (the event loop is stuck in a long scan or a blocked call and cannot answer), it ends at once
// with status 0. It waits while a settings file is being written, up to kHardLimitMs, so a save
// in progress is finished; a save that takes longer is cut off, which leaves the old file whole
// (it is replaced by a rename) and a temporary file that the next save removes.
class SignalBridge : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on; a signal that comes before a bridge exists is kept for it.
    static void InstallHandlers();

    static constexpr int kWatchdogMs = 1500;
    static constexpr int kHardLimitMs = 1900;

    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void OnSignal(int signal);
    static void OnWatchdog(int signal);
    void Drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace murivo
