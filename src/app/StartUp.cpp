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

int SendVerb(murivo::CommandLineInfo::Verb verb) {
    const std::filesystem::path ini = murivo::ResolveIniPath();
    murivo::InstanceAddress address;
    std::string error;
    if (!murivo::InstanceAddressFor(ini, address, error)) {
        std::cerr << "murivo: " << error << "\n";
        return 1;
    }
    switch (murivo::SendToInstance(address, murivo::VerbName(verb), error)) {
    case murivo::SendResult::Delivered:
        return 0;
    case murivo::SendResult::NotRunning:
        std::cerr << "murivo: --" << murivo::VerbName(verb)
                  << ": no Murivo is running with the settings file " << ini.string() << "\n";
        return kNotRunningStatus;
    case murivo::SendResult::Failed:
        break;
    }
    std::cerr << "murivo: --" << murivo::VerbName(verb) << ": " << error << "\n";
    return 1;
}

} // namespace

int murivo::RunStartUp(int argc, char** argv, murivo::DesktopRunner runDesktop) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const murivo::CommandLineInfo info = murivo::ParseCommandLine(arguments);
    if (!info.m_error.empty()) {
        std::cerr << "murivo: " << info.m_error << "\n"
                  << "Try 'murivo --help' for more information.\n";
        return 2;
    }
    if (info.m_help) {
        std::cout << murivo::UsageText();
        return 0;
    }
    if (info.m_version) {
        std::cout << "murivo " << MURIVO_VERSION << "\n";
        return 0;
    }
    if (info.m_hasConfig)
        murivo::SetIniPathOverride(info.m_configFile);

    murivo::DesktopStart start{&argc, argv, &info, -1, nullptr};
    if (info.m_runEmbedded || info.m_runAutomated) {
        murivo::HoldTerminationSignals();
        return runDesktop(start);
    }
    if (info.m_shellCommand == murivo::CommandLineInfo::ShellCommand::AppUnregister) {
        if (!murivo::UnregisterApplication()) {
            std::cerr << "murivo: cannot remove " << murivo::ApplicationEntryPath() << "\n";
            return 1;
        }
        return 0;
    }
    if (info.m_shellCommand == murivo::CommandLineInfo::ShellCommand::AppRegister) {
        if (!murivo::RegisterApplication(murivo::ExecutablePath())) {
            std::cerr << "murivo: cannot write " << murivo::ApplicationEntryPath() << "\n";
            return 1;
        }
        return 0;
    }
    if (info.m_list)
        return murivo::PrintRotationList(stdout);
    if (info.m_verb != murivo::CommandLineInfo::Verb::None)
        return SendVerb(info.m_verb);

    // One program per settings file: a second start opens the first one's settings dialog.
    murivo::InstanceAddress address;
    std::string error;
    murivo::HoldTerminationSignals();
    if (murivo::InstanceAddressFor(murivo::ResolveIniPath(), address, error)) {
        murivo::InstanceClaim claim = murivo::ClaimInstance(address);
        if (claim.kind == murivo::InstanceClaim::Kind::Connected) {
            murivo::ReleaseTerminationSignals();
            const char* request = murivo::VerbName(murivo::CommandLineInfo::Verb::Settings);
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
