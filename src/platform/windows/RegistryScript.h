#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A registry script in the registrar's text format, for the subset the program's own script
// uses: root keys by their short or long names, nested keys (bare or in single quotes, '' for a
// quote), the NoRemove mark, a default string value (`= s 'text'`), named string values
// (`val Name = s 'text'`) and %NAME% replacements (%% for a percent sign). Anything else is
// refused rather than half-understood.
namespace murivo {

struct RegistryScriptKey {
    std::wstring name;
    bool noRemove = false; // registration may create it, unregistration never deletes it
    std::optional<std::wstring> defaultValue;
    std::vector<std::pair<std::wstring, std::wstring>> values; // named REG_SZ values, in order
    std::vector<RegistryScriptKey> subkeys;
};

struct RegistryScriptRoot {
    std::wstring hive; // the long name: "HKEY_CLASSES_ROOT", ...
    std::vector<RegistryScriptKey> keys;
};

class RegistryScript {
public:
    // Names compare without letter case; values are used as given.
    using Replacements = std::map<std::wstring, std::wstring>;

    // Nothing when the text is not in the subset, with the reason in `error`.
    static std::optional<RegistryScript>
    Parse(std::wstring_view text, const Replacements& replacements, std::wstring* error = nullptr);

    const std::vector<RegistryScriptRoot>& Roots() const { return m_roots; }

private:
    std::vector<RegistryScriptRoot> m_roots;
};

} // namespace murivo
