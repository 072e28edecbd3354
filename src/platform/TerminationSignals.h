#pragma once

namespace murivo {

// SIGTERM and SIGINT wait from the moment the start claims its socket until the desktop program
// has its handlers in place (it then calls ReleaseTerminationSignals): a signal in between ends
// the program through its tear-down, not half-way through its start. Windows sends a GUI program
// no such signals, so there both do nothing.
void HoldTerminationSignals();
void ReleaseTerminationSignals();

} // namespace murivo
