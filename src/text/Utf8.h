#pragma once

#include <string>
#include <string_view>

namespace murivo {

// Whether `text` is well-formed UTF-8: no stray continuation byte, no truncated, overlong or
// surrogate sequence, nothing above U+10FFFF. Desktop entries, GSettings strings and xfconf's D-Bus
// strings hold only such text, so a file name that is not cannot be handed to them faithfully.
bool IsUtf8(std::string_view text);

// Well-formed UTF-8 text as UTF-16, characters beyond U+FFFF as surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view utf8);

} // namespace murivo
