#include "platform/qt/InstanceListener.h"

#include <QObject>
#include <QTimer>
#include <QWinEventNotifier>

#include "platform/windows/PipeListener.h"

namespace murivo {

namespace {

// The named pipe's event, watched by the event loop; PipeListener does the rest.
class PipeInstanceListener final : public QObject, public InstanceListener {
public:
    PipeInstanceListener(InstanceHandle listenFd, InstanceAddress address,
                         std::function<std::string(const std::string&)> take)
        : m_take(std::move(take)),
          m_pipe(std::make_unique<PipeListener>(std::move(address), listenFd)) {
        auto* notifier = new QWinEventNotifier(m_pipe->Event(), this);
        connect(notifier, &QWinEventNotifier::activated, this, &PipeInstanceListener::OnPipeEvent);
        m_pipeNotifier = notifier;
    }

    ~PipeInstanceListener() override {
        delete m_pipeNotifier;
        m_pipe.reset(); // closes the pipe under the lock
    }

private:
    void OnPipeEvent() {
        m_pipe->OnEvent(m_take);
        if (!m_pipe->HasCallers())
            return;
        // A caller that connects and says nothing does not keep its pipe instance for ever.
        QTimer::singleShot(kSilentCallerMs, this,
                           [this] { m_pipe->DropSilentCallers(kSilentCallerMs); });
    }

    std::function<std::string(const std::string&)> m_take;
    std::unique_ptr<PipeListener> m_pipe;
    QObject* m_pipeNotifier = nullptr;
};

} // namespace

std::unique_ptr<InstanceListener>
ListenForInstances(InstanceHandle listenFd, InstanceAddress address,
                   std::function<std::string(const std::string&)> take) {
    return std::make_unique<PipeInstanceListener>(listenFd, std::move(address), std::move(take));
}

} // namespace murivo
