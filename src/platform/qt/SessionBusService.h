#pragma once

#include <QMap>
#include <QString>
#include <filesystem>
#include <functional>

class QObject;

namespace murivo {

// The program on the desktop session's message bus, where the system has one: on Linux
// DBusService (net.murivo.Murivo, res/net.murivo.Murivo.xml) with the tray menu's commands, the
// picture on screen and the paused state. Windows has no such bus.
class ISessionBusService {
public:
    virtual ~ISessionBusService() = default;

    // A new picture is on screen.
    virtual void OnPictureShown(const std::filesystem::path& picture) = 0;
    // Each monitor's picture by the monitor's name; empty when one picture covers them all.
    virtual void OnPicturesShown(const QMap<QString, QString>& pictures) = 0;
    // The rotation was started or stopped; announced when the paused state really changed.
    virtual void OnRotationStateChanged() = 0;
};

// The EachMonitor setting as the bus reads and switches it.
struct EachMonitorSwitch {
    std::function<bool()> get;
    std::function<void(bool on)> set;
};

// Puts the program on the bus, owned by `parent`: `command` carries out a tray menu command id,
// `paused` tells whether no rotation timer runs. Null when there is no bus or another program (a
// Murivo of another settings file) has the name; a warning then says who has it.
ISessionBusService* PublishOnSessionBus(std::function<void(unsigned commandId)> command,
                                        std::function<bool()> paused, EachMonitorSwitch eachMonitor,
                                        QObject* parent);

} // namespace murivo
