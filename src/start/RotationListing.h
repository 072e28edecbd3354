#pragma once

#include <cstdio>

namespace murivo {

// --list: the rotation list as start-up makes it (folders in the settings' order, shuffled when
// the settings say so), one full path per line, UTF-8. Returns the exit status.
int PrintRotationList(std::FILE* out);

} // namespace murivo
