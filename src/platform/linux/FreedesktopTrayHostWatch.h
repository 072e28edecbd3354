#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/qt/ITrayHostWatch.h"

class QDBusServiceWatcher;

namespace murivo {

// The tray hosts of a Linux desktop: a StatusNotifierWatcher that registers on the session bus,
// a StatusNotifierHost that registers with it, or an XEmbed tray manager that announces itself
// on the root window (MANAGER client message).
class FreedesktopTrayHostWatch final : public QObject,
                                       public ITrayHostWatch,
                                       private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FreedesktopTrayHostWatch(std::function<void(const char* how)> appeared);
    ~FreedesktopTrayHostWatch() override;

    bool TrayHostPresent() const override;
    bool StatusNotifierHostRegistered() const override;

private:
    void WatchStatusNotifierWatcher();
    void WatchXEmbedTrayManager();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private Q_SLOTS:
    void OnStatusNotifierHostRegistered();

private:
    std::function<void(const char*)> m_appeared;
    QDBusServiceWatcher* m_sniWatcher = nullptr;
    std::uint32_t m_managerAtom = 0;
    std::uint32_t m_traySelectionAtom = 0;
};

} // namespace murivo
