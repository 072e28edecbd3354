#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program's texts are UTF-8; the system's wide functions take UTF-16.
namespace murivo {

// Nothing when `text` is not valid UTF-8: such a string cannot name anything on Windows.
std::optional<std::wstring> Utf8ToWide(std::string_view text);
// Lone surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

} // namespace murivo
