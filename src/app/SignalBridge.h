#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the interface thread (self-pipe), so that they end
// the program through the same tear-down as the exit command.
class SignalBridge : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on; a signal that comes before a bridge exists is kept for it.
    static void InstallHandlers();

    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void OnSignal(int signal);
    void Drain();

    QSocketNotifier* m_notifier = nullptr;
};
