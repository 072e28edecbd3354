#include "platform/windows/AppIdRegistration.h"

#include "MurivoResource.h"
#include "platform/AppRegistration.h"
#include "platform/windows/RegistryScriptRunner.h"
#include "platform/windows/WideText.h"
#include "settings/IniLocation.h"

namespace murivo {

std::optional<std::wstring> LoadRegistryScript(HMODULE module) {
    if (module == nullptr)
        module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_MURIVO), L"REGISTRY");
    if (found == nullptr)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return std::nullopt;
    std::string_view text(static_cast<const char*>(bytes), SizeofResource(module, found));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return Utf8ToWide(text);
}

bool RunRegistryScript(bool registering, const std::filesystem::path& executable, HMODULE module) {
    std::optional<std::wstring> text = LoadRegistryScript(module);
    if (!text)
        return false;
    const std::wstring path = executable.wstring();
    const RegistryScript::Replacements replacements = {
        {L"APPID", kComAppId},
        {L"Module", L"\"" + path + L"\""},
        {L"Module_Raw", path},
    };
    std::optional<RegistryScript> script = RegistryScript::Parse(*text, replacements);
    if (!script)
        return false;
    return registering ? RegisterScript(*script) : UnregisterScript(*script);
}

} // namespace murivo

namespace murivo {

std::filesystem::path ApplicationEntryPath() {
    return std::filesystem::path(L"HKEY_CLASSES_ROOT\\AppID\\") / kComAppId;
}

bool RegisterApplication(const std::filesystem::path& executable) {
    return RunRegistryScript(true, executable);
}

bool UnregisterApplication() {
    return RunRegistryScript(false, ExecutablePath());
}

} // namespace murivo
