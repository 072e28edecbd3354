#pragma once

#include <functional>
#include <memory>

namespace murivo {

// The tray hosts that QtNotifyIcon shows its icons in, as the system has them. On Linux a host
// is a StatusNotifierItem host registered with org.kde.StatusNotifierWatcher or an XEmbed tray
// manager owning _NET_SYSTEM_TRAY_S<screen>; hosts come and go with the desktop. On Windows
// the taskbar's notification area is always there.
class ITrayHostWatch {
public:
    virtual ~ITrayHostWatch() = default;

    // Whether a tray host is there to take an icon now.
    virtual bool TrayHostPresent() const = 0;
    // Whether a StatusNotifierItem host is registered: Qt then makes its icons speak that
    // protocol rather than XEmbed.
    virtual bool StatusNotifierHostRegistered() const = 0;
};

// Watches the tray hosts of this system: `appeared` hears, from the event loop, how each host
// that appears from now on announced itself. Nothing polls.
std::unique_ptr<ITrayHostWatch> WatchTrayHosts(std::function<void(const char* how)> appeared);

} // namespace murivo
