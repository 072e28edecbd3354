#include "platform/qt/DesktopNotice.h"

namespace murivo {

// No notification service to ask: the caller's fallback tells the user.
void ShowDesktopNotice(const QString&, const QString&, QObject*, std::function<void()> failed,
                       NoticeAction) {
    failed();
}

} // namespace murivo
