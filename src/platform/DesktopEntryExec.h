#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command-line rules of freedesktop desktop entries (the Exec key), used for the entries Murivo
// writes and for the user's own wallpaper command.
namespace murivo {

// One argument as an Exec word: always double-quoted, with `"`, `` ` ``, `$` and `\` escaped and
// `%` doubled, so any path starts exactly that program.
std::string QuoteArgument(std::string_view argument);

// The string escapes of a desktop entry value (`\\`, `\n`, `\t`, `\r`), applied after quoting.
std::string EscapeValue(std::string_view text);

// Splits an Exec command into words (quoting rule only, no value escapes). Field codes stay in
// the words as written; `%%` stays `%%`. Nothing for an unterminated quote or an empty command.
std::optional<std::vector<std::string>> SplitWords(std::string_view command);

// Expands field codes of split words: a word that is exactly %f, %F, %u or %U becomes `file` as one
// whole argument, `%%` becomes `%`, other field codes (% and a letter) are dropped; a % before
// anything else stays as written.
std::vector<std::string> ExpandFieldCodes(const std::vector<std::string>& words,
                                          const std::string& file);

} // namespace murivo
