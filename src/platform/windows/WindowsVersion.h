#pragma once

namespace murivo {

// The platform's major version as GetVersionExW reports it to this program. Without a manifest
// that lists Windows 8.1 and 10 as supported, the system reports 6.2 on both.
unsigned long PlatformMajorVersion();

} // namespace murivo
