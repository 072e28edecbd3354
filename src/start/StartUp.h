#pragma once

#include "core/CommandLine.h"
#include "platform/InstanceChannel.h"
#include "platform/TerminationSignals.h"

namespace murivo {

// What the desktop program gets from the start: the process's arguments, the command line as
// understood, and the socket on which it takes the other starts' requests (-1: none).
struct DesktopStart {
    int* argc;
    char** argv;
    const murivo::CommandLineInfo* cmdInfo;
    murivo::InstanceHandle instanceFd;
    const murivo::InstanceAddress* instanceAddress;
};
using DesktopRunner = int (*)(const DesktopStart& start);

// The process's first step: every switch that needs no window ends here (help, version,
// registration, --list, the commands for a running Murivo), and so does a start that finds Murivo
// already running for the same settings file; the rest runs the desktop program. Returns the exit
// status.
int RunStartUp(int argc, char** argv, DesktopRunner runDesktop);

} // namespace murivo
