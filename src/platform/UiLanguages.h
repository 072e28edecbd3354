#pragma once

#include <string>
#include <vector>

namespace murivo {

// The user's UI languages, most wanted first, as the system names them ("ko_KR.UTF-8", "de",
// "en-US", "C"). Read the same way by the start-up (--help) and the desktop program, so both
// speak one language.
std::vector<std::string> UserUiLanguages();

} // namespace murivo
