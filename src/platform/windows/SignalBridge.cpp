#include "platform/qt/SignalBridge.h"

// Windows sends a GUI program no termination signals: the exit command, or anything else that
// quits Qt's event loop, ends it. The bridge stays, so the callers need no switch.
void murivo::SignalBridge::InstallHandlers() {}
murivo::SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {}
murivo::SignalBridge::~SignalBridge() = default;
void murivo::SignalBridge::OnSignal(int) {}
void murivo::SignalBridge::OnWatchdog(int) {}
void murivo::SignalBridge::Drain() {}
