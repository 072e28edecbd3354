#pragma once

#include "platform/windows/RegistryScript.h"

// Carries a registry script out against the registry, as the registrar's two modes do.
namespace murivo {

// Creates every key of the script (the NoRemove ones too) and sets its values. False at the
// first key or value that cannot be written; what was written before it stays.
bool RegisterScript(const RegistryScript& script);

// Deletes every key of the script that is not marked NoRemove, depth first, and the values the
// script names in the keys it keeps. Keys that are already gone count as deleted. A key that
// still holds subkeys the script does not name belongs to someone else as well: it is kept, and
// the result is false.
bool UnregisterScript(const RegistryScript& script);

} // namespace murivo
