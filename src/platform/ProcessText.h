#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The process's own text: its arguments and what it writes to its standard streams. One per
// system (platform/<os>/ProcessText.cpp).
namespace murivo {

// The arguments after the program's name: the file system's bytes on Linux; UTF-8 from the wide
// command line on Windows, where the narrow `argv` is in the ANSI code page, which cannot hold
// every file name.
std::vector<std::string> ProcessArguments(int argc, char** argv);

// Writes the UTF-8 `text` to `stream`: its bytes, except to a Windows console, which is given
// UTF-16 (WriteConsoleW) so that it shows every character whatever its code page. False when the
// stream did not take it all.
bool WriteText(std::FILE* stream, std::string_view text);

} // namespace murivo
