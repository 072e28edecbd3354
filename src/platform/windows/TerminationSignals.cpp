#include "platform/TerminationSignals.h"

namespace murivo {

// Windows sends a GUI program no SIGTERM or SIGINT: the exit command, or anything else that quits
// Qt's event loop, ends it.
void HoldTerminationSignals() {}

void ReleaseTerminationSignals() {}

} // namespace murivo
