#include "platform/linux/SessionProbe.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace murivo {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool SessionBusOffersName(const std::string& busName) {
    return BusOffersName(QDBusConnection::sessionBus(), busName);
}

} // namespace

bool BusOffersName(const QDBusConnection& bus, const std::string& busName) {
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* daemon = bus.interface();
    const QString name = QString::fromStdString(busName);
    if (daemon->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(name);
}

std::string SessionProbe::FindProgram(const std::string& program) const {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    std::string_view path;
    std::string searchPath = env("PATH");
    if (searchPath.empty())
        searchPath = "/bin:/usr/bin"; // what posix_spawnp searches without a PATH
    path = searchPath;
    while (true) {
        const size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty())
            dir = "."; // an empty entry means the working folder
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        path.remove_prefix(colon + 1);
    }
}

bool SessionProbe::VariableNamesSocket(const char* variable) const {
    const std::string path = env(variable);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

SessionProbe LiveSessionProbe() {
    return SessionProbe{Environment, SessionBusOffersName};
}

} // namespace murivo
