#include "app/InstanceServer.h"

#include <QSocketNotifier>
#include <QTimer>
#ifdef _WIN32
#include <QWinEventNotifier>
#endif

#include "app/CommandLine.h"
#include "app/TrayMenu.h"

#ifndef _WIN32
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

struct InstanceServer::Client {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string line;
    std::uint64_t serial = 0;
};

unsigned InstanceServer::CommandIdFor(const std::string& word) {
    using Verb = CCommandLineInfo::Verb;
    static constexpr struct {
        Verb verb;
        unsigned id;
    } kCommands[] = {
        {Verb::Next, ID_TRAY_NEXT},         {Verb::Previous, ID_TRAY_PREV},
        {Verb::Pause, ID_TRAY_PAUSE},       {Verb::Settings, ID_TRAY_SETTINGS},
        {Verb::Navigate, ID_TRAY_NAVIGATE}, {Verb::Quit, ID_APP_EXIT},
    };
    for (const auto& command : kCommands) {
        if (word == VerbName(command.verb))
            return command.id;
    }
    return 0;
}

std::string InstanceServer::Take(const std::string& word) {
    const unsigned id = CommandIdFor(word);
    if (id == 0)
        return "unknown request";
    // After the answer, from the event loop: the settings command runs a dialog that would keep
    // the caller waiting.
    QMetaObject::invokeMethod(
        this, [this, id] { m_onCommand(id); }, Qt::QueuedConnection);
    return murivo::kInstanceAnswerOk;
}

#ifdef _WIN32

InstanceServer::InstanceServer(murivo::InstanceHandle listenFd, murivo::InstanceAddress address,
                               std::function<void(unsigned)> onCommand, QObject* parent)
    : QObject(parent), m_listenFd(listenFd), m_address(std::move(address)),
      m_onCommand(std::move(onCommand)) {
    if (m_listenFd < 0)
        return;
    m_pipe = std::make_unique<murivo::PipeListener>(m_address, m_listenFd);
    auto* notifier = new QWinEventNotifier(m_pipe->Event(), this);
    connect(notifier, &QWinEventNotifier::activated, this, &InstanceServer::OnPipeEvent);
    m_pipeNotifier = notifier;
}

InstanceServer::~InstanceServer() {
    delete m_pipeNotifier;
    m_pipe.reset(); // closes the pipe under the lock
}

void InstanceServer::OnPipeEvent() {
    m_pipe->OnEvent([this](const std::string& line) { return Take(line); });
    if (!m_pipe->HasCallers())
        return;
    // A caller that connects and says nothing does not keep its pipe instance for ever.
    QTimer::singleShot(kSilentClientMs, this,
                       [this] { m_pipe->DropSilentCallers(kSilentClientMs); });
}

void InstanceServer::Accept() {}
void InstanceServer::Read(int) {}
void InstanceServer::Drop(int) {}

#else

InstanceServer::InstanceServer(murivo::InstanceHandle listenFd, murivo::InstanceAddress address,
                               std::function<void(unsigned)> onCommand, QObject* parent)
    : QObject(parent), m_listenFd(listenFd), m_address(std::move(address)),
      m_onCommand(std::move(onCommand)) {
    if (m_listenFd < 0)
        return;
    m_listenNotifier =
        new QSocketNotifier(static_cast<int>(m_listenFd), QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer() {
    for (auto& [fd, client] : m_clients) {
        client->notifier.reset();
        close(fd);
    }
    delete m_listenNotifier;
    murivo::ReleaseInstance(m_address, m_listenFd);
}

void InstanceServer::Accept() {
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
        QTimer::singleShot(kSilentClientMs, this, [this, fd, serial = m_nextSerial] {
            auto found = m_clients.find(fd);
            if (found != m_clients.end() && found->second->serial == serial)
                Drop(fd);
        });
    }
}

void InstanceServer::Read(int fd) {
    auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    Client& client = *found->second;
    char buffer[murivo::kInstanceLineMax];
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
        if (client.line.size() >= murivo::kInstanceLineMax)
            Drop(fd); // no request is this long
        return;
    }
    const std::string answer = Take(client.line.substr(0, end)) + "\n";
    // One short line into an empty socket buffer: it does not block.
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    Drop(fd);
}

void InstanceServer::Drop(int fd) {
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

#endif
