#pragma once

namespace murivo {

// Whether "/Name" is a switch, as Windows spells them (/Register, /Embedding); on Linux a leading
// slash starts a path.
bool SlashStartsSwitch();

} // namespace murivo
