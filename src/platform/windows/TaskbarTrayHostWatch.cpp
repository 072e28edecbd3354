#include "platform/qt/ITrayHostWatch.h"

#include <QSystemTrayIcon>

namespace murivo {

namespace {

// The taskbar's notification area: always there, and Qt puts its icons back itself when the
// taskbar is re-created (TaskbarCreated), so nothing is watched.
class TaskbarTrayHostWatch final : public ITrayHostWatch {
public:
    bool TrayHostPresent() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool StatusNotifierHostRegistered() const override { return false; }
};

} // namespace

std::unique_ptr<ITrayHostWatch> WatchTrayHosts(std::function<void(const char*)>) {
    return std::make_unique<TaskbarTrayHostWatch>();
}

} // namespace murivo
