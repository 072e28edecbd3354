#pragma once

#include "text/TextLanguage.h"

namespace murivo {

// Whether "/Name" is a switch, as Windows spells them (/Register, /Embedding); on Linux a leading
// slash starts a path.
bool SlashStartsSwitch();
// The --help lines of --register and --unregister: what registering means on this system.
const char* RegistrationUsage(TextLanguage language);

} // namespace murivo
