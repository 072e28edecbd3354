#pragma once

// A private Xvfb for the root window tests, and reading what the root window shows.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

template <typename T> std::unique_ptr<T, decltype(&std::free)> Owned(T* p) {
    return {p, &std::free};
}

// Xvfb picks a free display itself and writes its number to a pipe (-displayfd), so parallel
// tests never race for one.
class XvfbServer {
public:
    ~XvfbServer() { Stop(); }

    // Empty on success, else why the server could not be started.
    std::string Start(int width, int height) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return std::string("pipe: ") + std::strerror(errno);
        }
        const int writeEnd = fds[1];
        m_process.setProgram("Xvfb");
        m_process.setArguments({"-displayfd", "3", "-screen", "0",
                                QString("%1x%2x24").arg(width).arg(height), "-noreset", "-nolisten",
                                "tcp"});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, 3); });
        m_process.start();
        ::close(writeEnd);
        std::string number;
        const bool started = m_process.waitForStarted(10000);
        const QDeadlineTimer deadline(20000);
        while (started && !deadline.hasExpired() && number.find('\n') == std::string::npos) {
            pollfd wait{fds[0], POLLIN, 0};
            if (::poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 1000))) <= 0) {
                continue;
            }
            char buffer[16];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            number.append(buffer, size_t(got));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return "Xvfb did not say which display it took";
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return {};
    }

    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    const std::string& Display() const { return m_display; }

    // Runs an X client program against this server; true when it exited with status 0.
    bool Run(const QString& program, const QStringList& arguments) const {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(m_display));
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        return client.waitForFinished(20000) && client.exitStatus() == QProcess::NormalExit &&
               client.exitCode() == 0;
    }

private:
    QProcess m_process;
    std::string m_display;
};

// The root window as shown; Xvfb's 24-bit screen stores 0x00RRGGBB in 32-bit words.
inline QImage RootImage(xcb_connection_t* connection, xcb_window_t root, int width, int height) {
    auto reply =
        Owned(xcb_get_image_reply(connection,
                                  xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0,
                                                uint16_t(width), uint16_t(height), ~0u),
                                  nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) != width * height * 4) {
        return {};
    }
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
        .copy();
}

inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

inline std::optional<xcb_pixmap_t> RootPixmapOf(xcb_connection_t* connection, xcb_window_t root,
                                                const char* property) {
    auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, InternAtom(connection, property), XCB_ATOM_ANY, 0, 1),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4) {
        return std::nullopt;
    }
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

// One Xvfb of the given size and one connection to it for every test of a suite: a server per
// test would cost more than the tests.
// A JPEG of one colour in folder, written under a new inode so that it counts as a new file.
inline std::filesystem::path WriteSolidJpeg(const QString& folder, const std::string& name,
                                            QRgb colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString staging = QDir(folder).filePath("staging.jpg");
    EXPECT_TRUE(image.save(staging, "JPG", 90));
    const std::filesystem::path target = std::filesystem::path(folder.toStdString()) / name;
    std::filesystem::rename(staging.toStdString(), target);
    return target;
}

template <int Width, int Height> class SharedXvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<XvfbServer>();
        s_startError = s_server->Start(Width, Height);
        if (s_startError.empty()) {
            s_connection = xcb_connect(s_server->Display().c_str(), nullptr);
        }
    }

    static void TearDownTestSuite() {
        if (s_connection) {
            xcb_disconnect(s_connection);
            s_connection = nullptr;
        }
        s_server.reset();
    }

    // The server's root window; a fatal failure when the server or the connection is missing.
    void ConnectRoot() {
        ASSERT_EQ(s_startError, "");
        ASSERT_EQ(xcb_connection_has_error(s_connection), 0);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(s_connection)).data->root;
    }

    // The colour at the middle of the root window's current picture.
    QRgb RootCentre() const {
        return RootImage(s_connection, m_root, Width, Height).pixel(Width / 2, Height / 2) &
               0xffffff;
    }

    static inline std::unique_ptr<XvfbServer> s_server;
    static inline std::string s_startError;
    static inline xcb_connection_t* s_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};
