#include "app/StartUp.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/RotationListing.h"
#include "log/Log.h"
#include "platform/AppRegistration.h"
#include "platform/UiLanguages.h"
#include "settings/IniLocation.h"

namespace murivo {

namespace {

// Exit status of a command that found no Murivo to take it.
constexpr int kNotRunningStatus = 3;

int SendVerb(CommandLineInfo::Verb verb) {
    const std::filesystem::path ini = ResolveIniPath();
    InstanceAddress address;
    std::string error;
    if (!InstanceAddressFor(ini, address, error)) {
        std::cerr << "murivo: " << error << "\n";
        return 1;
    }
    switch (SendToInstance(address, VerbName(verb), error)) {
    case SendResult::kDelivered:
        return 0;
    case SendResult::kNotRunning:
        std::cerr << "murivo: --" << VerbName(verb)
                  << ": no Murivo is running with the settings file " << ini.string() << "\n";
        if (!address.note.empty())
            std::cerr << "murivo: " << address.note << "\n";
        return kNotRunningStatus;
    case SendResult::kFailed:
        break;
    }
    std::cerr << "murivo: --" << VerbName(verb) << ": " << error << "\n";
    return 1;
}

// --register and --unregister: the desktop entry of the application menu.
int RunRegistration(CommandLineInfo::ShellCommand command) {
    if (command == CommandLineInfo::ShellCommand::kAppUnregister) {
        if (!UnregisterApplication()) {
            std::cerr << "murivo: cannot remove " << ApplicationEntryPath() << "\n";
            return 1;
        }
        return 0;
    }
    if (!RegisterApplication(ExecutablePath())) {
        std::cerr << "murivo: cannot write " << ApplicationEntryPath() << "\n";
        return 1;
    }
    return 0;
}

// Hands this start over to the running program: it opens its settings dialog.
int HandOver(InstanceHandle connection) {
    ReleaseTerminationSignals();
    std::string error;
    const char* request = VerbName(CommandLineInfo::Verb::kSettings);
    if (SendOnConnection(connection, request, error) == SendResult::kDelivered)
        return 0;
    // A second rotation beside a stuck one would fight it over the wallpaper.
    std::cerr << "murivo: " << error << "\n";
    return 1;
}

// One program per settings file: a second start opens the first one's settings dialog, the
// first takes the requests of later ones, and a start that finds the meeting point stuck ends
// rather than run a second rotation.
int RunDesktopOnce(DesktopStart start, DesktopRunner runDesktop) {
    InstanceAddress address;
    std::string error;
    HoldTerminationSignals();
    if (InstanceAddressFor(ResolveIniPath(), address, error)) {
        InstanceClaim claim = ClaimInstance(address);
        switch (claim.kind) {
        case InstanceClaim::Kind::kConnected:
            return HandOver(claim.fd);
        case InstanceClaim::Kind::kInterrupted:
            // The held signal ends the process as soon as it is let through.
            ReleaseTerminationSignals();
            return 1;
        case InstanceClaim::Kind::kUnanswered:
            ReleaseTerminationSignals();
            std::cerr << "murivo: " << claim.error << "\n";
            return 1;
        case InstanceClaim::Kind::kListening:
            if (!address.note.empty())
                Log(kLogInstance, LogLevel::kWarning, address.note);
            start.instanceFd = claim.fd;
            start.instanceAddress = &address;
            break;
        case InstanceClaim::Kind::kFailed:
            error = claim.error;
            break;
        }
    }
    if (start.instanceFd < 0 && !error.empty())
        Log(kLogInstance, LogLevel::kWarning,
            error + "; starting without looking for a running Murivo");
    return runDesktop(start);
}

} // namespace

int RunStartUp(int argc, char** argv, DesktopRunner runDesktop) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineInfo info = ParseCommandLine(arguments);
    if (!info.m_error.empty()) {
        std::cerr << "murivo: " << info.m_error << "\n"
                  << "Try 'murivo --help' for more information.\n";
        return 2;
    }
    if (info.m_help) {
        std::cout << UsageText(TextLanguageFor(UserUiLanguages()));
        return 0;
    }
    if (info.m_version) {
        std::cout << "murivo " << MURIVO_VERSION << "\n";
        return 0;
    }
    if (info.m_hasConfig)
        SetIniPathOverride(info.m_configFile);

    const DesktopStart start{&argc, argv, &info, -1, nullptr};
    if (info.m_runEmbedded || info.m_runAutomated) {
        HoldTerminationSignals();
        return runDesktop(start);
    }
    if (info.m_shellCommand != CommandLineInfo::ShellCommand::kFileNew)
        return RunRegistration(info.m_shellCommand);
    if (info.m_list)
        return PrintRotationList(stdout);
    if (info.m_verb != CommandLineInfo::Verb::kNone)
        return SendVerb(info.m_verb);
    return RunDesktopOnce(start, runDesktop);
}

} // namespace murivo
