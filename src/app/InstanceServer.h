#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/InstanceChannel.h"

class QSocketNotifier;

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
    struct Client;
    void Accept();
    void Read(int fd);
    void Drop(int fd);
    // The answer to one request line; the command follows from the event loop.
    std::string Take(const std::string& word);

    static constexpr int kSilentClientMs = 5000;

    murivo::InstanceHandle m_listenFd = -1;
    std::uint64_t m_nextSerial = 0;
    murivo::InstanceAddress m_address;
    std::function<void(unsigned)> m_onCommand;
    QSocketNotifier* m_listenNotifier = nullptr;
    std::map<int, std::unique_ptr<Client>> m_clients;
#ifdef _WIN32
    void OnPipeEvent();
    std::unique_ptr<murivo::PipeListener> m_pipe;
    QObject* m_pipeNotifier = nullptr;
#endif
};
