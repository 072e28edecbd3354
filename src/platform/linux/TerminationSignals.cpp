#include "platform/TerminationSignals.h"

#include <csignal>

namespace murivo {

namespace {

void ChangeTerminationSignals(int how) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(how, &signals, nullptr);
}

} // namespace

void HoldTerminationSignals() {
    ChangeTerminationSignals(SIG_BLOCK);
}

void ReleaseTerminationSignals() {
    ChangeTerminationSignals(SIG_UNBLOCK);
}

} // namespace murivo
