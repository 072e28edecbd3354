#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the interface thread (self-pipe), so that they end
// the program through the same tear-down as the exit command.
class SignalBridge : public QObject {
    Q_OBJECT
public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void OnSignal(int signal);
    void Drain();

    QSocketNotifier* m_notifier = nullptr;
};
