#include "start/StartUp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "log/Log.h"
#include "platform/AppRegistration.h"
#include "platform/PictureFolderScan.h"
#include "platform/ProcessText.h"
#include "platform/UiLanguages.h"
#include "settings/DataStore.h"
#include "settings/IniLocation.h"
#include "start/RotationListing.h"

namespace murivo {

namespace {

// Exit status of a command that found no Murivo to take it.
constexpr int kNotRunningStatus = 3;

void PrintError(const std::string& message) {
    WriteText(stderr, "murivo: " + message + "\n");
}

int SendVerb(CommandLineInfo::Verb verb) {
    const std::filesystem::path ini = ResolveIniPath();
    InstanceAddress address;
    std::string error;
    if (!InstanceAddressFor(ini, address, error)) {
        PrintError(error);
        return 1;
    }
    switch (SendToInstance(address, VerbName(verb), error)) {
    case SendResult::kDelivered:
        return 0;
    case SendResult::kNotRunning:
        PrintError(std::string("--") + VerbName(verb) +
                   ": no Murivo is running with the settings file " + PathForTerminal(ini));
        if (!address.note.empty())
            PrintError(address.note);
        return kNotRunningStatus;
    case SendResult::kFailed:
        break;
    }
    PrintError(std::string("--") + VerbName(verb) + ": " + error);
    return 1;
}

// --register and --unregister: the desktop entry of the application menu.
int RunRegistration(CommandLineInfo::ShellCommand command) {
    if (command == CommandLineInfo::ShellCommand::kAppUnregister) {
        if (!UnregisterApplication()) {
            PrintError("cannot remove " + PathForTerminal(ApplicationEntryPath()));
            return 1;
        }
        return 0;
    }
    if (!RegisterApplication(ExecutablePath())) {
        PrintError("cannot write " + PathForTerminal(ApplicationEntryPath()));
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
    PrintError(error);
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
            PrintError(claim.error);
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
    const std::vector<std::string> arguments = ProcessArguments(argc, argv);
    const CommandLineInfo info = ParseCommandLine(arguments);
    if (!info.m_error.empty()) {
        PrintError(info.m_error + "\nTry 'murivo --help' for more information.");
        return 2;
    }
    if (info.m_help) {
        WriteText(stdout, UsageText(TextLanguageFor(UserUiLanguages())));
        return 0;
    }
    if (info.m_version) {
        WriteText(stdout, "murivo " MURIVO_VERSION "\n");
        return 0;
    }
    if (info.m_hasConfig)
        SetIniPathOverride(FolderPath(info.m_configFile));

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
