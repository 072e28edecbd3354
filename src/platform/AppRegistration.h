#pragma once

#include <filesystem>

// Registers the application with the desktop shell: its desktop entry in the user's application
// menu folder ($XDG_DATA_HOME/applications). On Windows: the AppID keys under HKEY_CLASSES_ROOT
// from the registry script resource (platform/windows/AppIdRegistration.h).
namespace murivo {

std::filesystem::path ApplicationEntryPath();
bool RegisterApplication(const std::filesystem::path& executable);
// Removing an entry that is not there is no error.
bool UnregisterApplication();

} // namespace murivo
