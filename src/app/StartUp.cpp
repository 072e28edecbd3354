#include "app/StartUp.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/RotationListing.h"
#include "platform/AppRegistration.h"
#include "settings/IniLocation.h"

namespace {

// Exit status of a command that found no Murivo to take it.
constexpr int kNotRunningStatus = 3;

int SendVerb(CCommandLineInfo::Verb verb) {
    const std::filesystem::path ini = murivo::ResolveIniPath();
    murivo::InstanceAddress address;
    std::string error;
    if (!murivo::InstanceAddressFor(ini, address, error)) {
        std::cerr << "murivo: " << error << "\n";
        return 1;
    }
    switch (murivo::SendToInstance(address, VerbName(verb), error)) {
    case murivo::SendResult::Delivered:
        return 0;
    case murivo::SendResult::NotRunning:
        std::cerr << "murivo: --" << VerbName(verb)
                  << ": no Murivo is running with the settings file " << ini.string() << "\n";
        return kNotRunningStatus;
    case murivo::SendResult::Failed:
        break;
    }
    std::cerr << "murivo: --" << VerbName(verb) << ": " << error << "\n";
    return 1;
}

} // namespace

int RunStartUp(int argc, char** argv, DesktopRunner runDesktop) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CCommandLineInfo info = ParseCommandLine(arguments);
    if (!info.m_strError.empty()) {
        std::cerr << "murivo: " << info.m_strError << "\n"
                  << "Try 'murivo --help' for more information.\n";
        return 2;
    }
    if (info.m_bHelp) {
        std::cout << UsageText();
        return 0;
    }
    if (info.m_bVersion) {
        std::cout << "murivo " << MURIVO_VERSION << "\n";
        return 0;
    }
    if (info.m_bHasConfig)
        murivo::SetIniPathOverride(info.m_strConfigFile);

    DesktopStart start{&argc, argv, &info, -1, nullptr};
    if (info.m_bRunEmbedded || info.m_bRunAutomated) {
        murivo::HoldTerminationSignals();
        return runDesktop(start);
    }
    if (info.m_nShellCommand == CCommandLineInfo::ShellCommand::AppUnregister) {
        if (!murivo::UnregisterApplication()) {
            std::cerr << "murivo: cannot remove " << murivo::ApplicationEntryPath() << "\n";
            return 1;
        }
        return 0;
    }
    if (info.m_nShellCommand == CCommandLineInfo::ShellCommand::AppRegister) {
        if (!murivo::RegisterApplication(murivo::ExecutablePath())) {
            std::cerr << "murivo: cannot write " << murivo::ApplicationEntryPath() << "\n";
            return 1;
        }
        return 0;
    }
    if (info.m_bList)
        return PrintRotationList(stdout);
    if (info.m_nVerb != CCommandLineInfo::Verb::None)
        return SendVerb(info.m_nVerb);

    // One program per settings file: a second start opens the first one's settings dialog.
    murivo::InstanceAddress address;
    std::string error;
    murivo::HoldTerminationSignals();
    if (murivo::InstanceAddressFor(murivo::ResolveIniPath(), address, error)) {
        murivo::InstanceClaim claim = murivo::ClaimInstance(address);
        if (claim.kind == murivo::InstanceClaim::Kind::Connected) {
            murivo::ReleaseTerminationSignals();
            const char* request = VerbName(CCommandLineInfo::Verb::Settings);
            if (murivo::SendOnConnection(claim.fd, request, error) == murivo::SendResult::Delivered)
                return 0;
            // A second rotation beside a stuck one would fight it over the wallpaper.
            std::cerr << "murivo: " << error << "\n";
            return 1;
        }
        if (claim.kind == murivo::InstanceClaim::Kind::Listening) {
            start.instanceFd = claim.fd;
            start.instanceAddress = &address;
        } else {
            error = claim.error;
        }
    }
    if (start.instanceFd < 0 && !error.empty())
        std::cerr << "murivo: " << error << "; starting without looking for a running Murivo\n";
    return runDesktop(start);
}
