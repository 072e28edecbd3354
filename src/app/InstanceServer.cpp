#include "app/InstanceServer.h"

#include "core/CommandLine.h"
#include "core/TrayMenu.h"

namespace murivo {

unsigned InstanceServer::CommandIdFor(const std::string& word) {
    using Verb = CommandLineInfo::Verb;
    static constexpr struct {
        Verb verb;
        unsigned id;
    } kCommands[] = {
        {Verb::kNext, ID_TRAY_NEXT},         {Verb::kPrevious, ID_TRAY_PREV},
        {Verb::kPause, ID_TRAY_PAUSE},       {Verb::kSettings, ID_TRAY_SETTINGS},
        {Verb::kNavigate, ID_TRAY_NAVIGATE}, {Verb::kQuit, ID_APP_EXIT},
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
    return kInstanceAnswerOk;
}

InstanceServer::InstanceServer(InstanceHandle listenFd, InstanceAddress address,
                               std::function<void(unsigned)> onCommand, QObject* parent)
    : QObject(parent), m_onCommand(std::move(onCommand)) {
    if (listenFd >= 0)
        m_listener = ListenForInstances(listenFd, std::move(address),
                                        [this](const std::string& word) { return Take(word); });
}

InstanceServer::~InstanceServer() = default;

} // namespace murivo
