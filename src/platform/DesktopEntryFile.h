#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writing and removing the freedesktop desktop entries that Murivo owns (the autostart entry, the
// application entry).
namespace murivo {

// The desktop file id and icon name of the program: "<id>.desktop", Icon=<id>.
inline constexpr std::string_view kDesktopAppId = "net.murivo.Murivo";

using DesktopEntries = std::vector<std::pair<std::string, std::string>>;

// The text of a file with one group "[Desktop Entry]" holding the keys in order. Values are plain
// strings: the value escapes (`\\`, `\n`, `\t`, `\r`) are applied here, so an Exec value is passed
// already quoted (QuoteArgument) but not escaped.
std::string FormatDesktopEntry(const DesktopEntries& entries);

// Replaces `file` atomically with FormatDesktopEntry(entries) (WriteFileAtomically), creating the
// folder when it is missing. Returns false, leaving any old file as it was, when it cannot be
// written.
bool WriteDesktopEntryFile(const std::filesystem::path& file, const DesktopEntries& entries);

// Writes an entry of Murivo's own that starts `executable` with `arguments` and nothing else: Type,
// Name, Exec (the words quoted), Icon and Terminal, as the installed entry has them, then `more`.
// False, leaving any old file as it was, when the executable is not a full path, a word is not
// UTF-8 (an entry holds UTF-8 only) or the file cannot be written.
bool WriteProgramEntry(const std::filesystem::path& file, const std::filesystem::path& executable,
                       const std::vector<std::string>& arguments, const DesktopEntries& more);

// Replaces `file` atomically with an entry's whole text, as WriteDesktopEntryFile does.
bool WriteDesktopEntryText(const std::filesystem::path& file, const std::string& text);

// Deletes the file; true also when there was none, false when it could not be removed.
bool RemoveDesktopEntryFile(const std::filesystem::path& file);

} // namespace murivo
