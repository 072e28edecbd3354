#include "platform/qt/SignalBridge.h"

// Windows sends a GUI program no termination signals: the exit command, or anything else that
// quits Qt's event loop, ends it. The bridge stays, so the callers need no switch.
void SignalBridge::InstallHandlers() {}
SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {}
SignalBridge::~SignalBridge() = default;
void SignalBridge::OnSignal(int) {}
void SignalBridge::OnWatchdog(int) {}
void SignalBridge::Drain() {}
