#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The application's desktop entry, as installed and as --register writes it: one text,
// res/net.murivo.Murivo.desktop.in, carried in the program.
namespace murivo {

// The entry's text with its placeholders still in it.
std::string_view DesktopEntryTemplate();

// The entry for `executable`: @MURIVO_EXEC@ becomes the path as one quoted Exec word,
// @MURIVO_TRY_EXEC@ the bare path, each with the value escapes, and @MURIVO_APP_ID@ the id.
std::string FillDesktopEntry(std::string_view text, const std::filesystem::path& executable);

} // namespace murivo
