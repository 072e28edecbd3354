#include "platform/qt/SessionBusService.h"

namespace murivo {

// No session bus: later starts reach the program through its named pipe alone.
ISessionBusService* PublishOnSessionBus(std::function<void(unsigned)>, std::function<bool()>,
                                        EachMonitorSwitch, QObject*) {
    return nullptr;
}

} // namespace murivo
