#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "platform/InstanceChannel.h"
#include "platform/qt/InstanceListener.h"

namespace murivo {

// Takes the requests of later starts on the socket the start-up listens on: each connection
// brings one word ("next", "settings", ...), which is answered and then handed on as the tray
// menu's command id. Unknown words are refused and change nothing.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    // Takes over listenFd (ignored when negative); `address` says what to remove at the end.
    InstanceServer(murivo::InstanceHandle listenFd, murivo::InstanceAddress address,
                   std::function<void(unsigned commandId)> onCommand, QObject* parent = nullptr);
    ~InstanceServer() override;

    // The tray menu's command id for a request word; 0 for none.
    static unsigned CommandIdFor(const std::string& word);

private:
    // The answer to one request line; the command follows from the event loop.
    std::string Take(const std::string& word);

    std::function<void(unsigned)> m_onCommand;
    std::unique_ptr<murivo::InstanceListener> m_listener;
};

} // namespace murivo
