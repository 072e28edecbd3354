#include "platform/qt/InstanceListener.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace murivo {

namespace {

// One connection per request: the line is read as it comes, answered, and the connection closed.
class SocketInstanceListener final : public QObject, public InstanceListener {
public:
    SocketInstanceListener(InstanceHandle listenFd, InstanceAddress address,
                           std::function<std::string(const std::string&)> take)
        : m_listenFd(listenFd), m_address(std::move(address)), m_take(std::move(take)) {
        m_listenNotifier =
            new QSocketNotifier(static_cast<int>(m_listenFd), QSocketNotifier::Read, this);
        connect(m_listenNotifier, &QSocketNotifier::activated, this,
                &SocketInstanceListener::Accept);
    }

    ~SocketInstanceListener() override {
        for (auto& [fd, client] : m_clients) {
            client->notifier.reset();
            close(fd);
        }
        delete m_listenNotifier;
        ReleaseInstance(m_address, m_listenFd);
    }

private:
    struct Client {
        std::unique_ptr<QSocketNotifier> notifier;
        std::string line;
        std::uint64_t serial = 0;
    };

    void Accept();
    void Read(int fd);
    void Drop(int fd);

    InstanceHandle m_listenFd = -1;
    std::uint64_t m_nextSerial = 0;
    InstanceAddress m_address;
    std::function<std::string(const std::string&)> m_take;
    QSocketNotifier* m_listenNotifier = nullptr;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

void SocketInstanceListener::Accept() {
    // The listening socket does not block: every waiting connection is taken, then the loop
    // goes back to sleep.
    for (;;) {
        const int fd =
            accept4(static_cast<int>(m_listenFd), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        auto client = std::make_unique<Client>();
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        client->serial = ++m_nextSerial;
        connect(client->notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { Read(fd); });
        m_clients[fd] = std::move(client);
        // A caller that connects and says nothing does not keep its socket open for ever.
        QTimer::singleShot(kSilentCallerMs, this, [this, fd, serial = m_nextSerial] {
            auto found = m_clients.find(fd);
            if (found != m_clients.end() && found->second->serial == serial)
                Drop(fd);
        });
    }
}

void SocketInstanceListener::Read(int fd) {
    auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    Client& client = *found->second;
    char buffer[kInstanceLineMax];
    ssize_t got;
    do {
        got = recv(fd, buffer, sizeof(buffer), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (got <= 0) {
        Drop(fd); // gone before it said anything
        return;
    }
    client.line.append(buffer, static_cast<size_t>(got));
    const size_t end = client.line.find('\n');
    if (end == std::string::npos) {
        if (client.line.size() >= kInstanceLineMax)
            Drop(fd); // no request is this long
        return;
    }
    const std::string answer = m_take(client.line.substr(0, end)) + "\n";
    // One short line into an empty socket buffer: it does not block.
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    Drop(fd);
}

void SocketInstanceListener::Drop(int fd) {
    auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    // The notifier goes later: this may run inside its own activation.
    QSocketNotifier* notifier = found->second->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_clients.erase(found);
    close(fd);
}

} // namespace

std::unique_ptr<InstanceListener>
ListenForInstances(InstanceHandle listenFd, InstanceAddress address,
                   std::function<std::string(const std::string&)> take) {
    return std::make_unique<SocketInstanceListener>(listenFd, std::move(address), std::move(take));
}

} // namespace murivo
