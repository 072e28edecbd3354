#pragma once

// A session bus of the test's own (dbus-daemon), and Qt connections to it. It starts no
// services on demand: the system's service files would start real daemons with the test's own
// configuration folders.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestProcess.h"

namespace murivo {

class PrivateBus {
public:
    // `serviceDir`: a folder of .service files the bus may start from ("" for none).
    explicit PrivateBus(const std::string& serviceDir = {}) {
        char pattern[] = "/tmp/murivo-bus-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_dir = pattern;
        const std::string config = m_dir + "/bus.conf";
        std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << m_dir << R"(</listen>
  <auth>EXTERNAL</auth>
)" << (serviceDir.empty() ? std::string() : "  <servicedir>" + serviceDir + "</servicedir>\n")
                              << R"(  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_daemon = std::make_unique<TestProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork",
                                     "--nopidfile", "--print-address=1"},
            std::vector<std::pair<std::string, std::optional<std::string>>>{}, std::string(),
            fds[1]);
        close(fds[1]);
        // The daemon prints its address once it listens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string text;
        while (text.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fds[0], POLLIN, 0};
            if (poll(&entry, 1, 100) > 0) {
                char buffer[512];
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                text.append(buffer, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        const size_t end = text.find('\n');
        if (end != std::string::npos)
            m_address = text.substr(0, end);
    }
    ~PrivateBus() {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.reset();
        if (!m_dir.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_dir, error);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsValid() const { return !m_address.empty(); }
    const std::string& Address() const { return m_address; }

    // A new connection of ours to this bus.
    QDBusConnection Connect() {
        static int serial = 0;
        const QString name = QStringLiteral("murivo-test-bus-%1").arg(++serial);
        m_connections.push_back(name);
        return QDBusConnection::connectToBus(QString::fromStdString(m_address), name);
    }

    // Waits until `busName` has an owner on this bus.
    bool WaitForName(QDBusConnection& bus, const QString& busName,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return WaitUntil([&] { return bus.interface()->isServiceRegistered(busName).value(); },
                         timeout);
    }

private:
    std::string m_dir;
    std::unique_ptr<TestProcess> m_daemon;
    std::string m_address;
    std::vector<QString> m_connections;
};

} // namespace murivo
