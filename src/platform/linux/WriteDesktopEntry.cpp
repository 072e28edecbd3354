// Writes the application's desktop entry for an executable's installed path, as --register
// writes it for the running one. Usage: murivo_write_entry EXECUTABLE OUTPUT
#include <iostream>

#include "platform/DesktopEntryFile.h"
#include "platform/DesktopEntryTemplate.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: murivo_write_entry EXECUTABLE OUTPUT\n";
        return 2;
    }
    const std::filesystem::path executable = argv[1];
    if (!executable.is_absolute()) {
        std::cerr << "murivo_write_entry: " << executable.string() << " is not a full path\n";
        return 2;
    }
    if (!murivo::WriteDesktopEntryText(
            argv[2], murivo::FillDesktopEntry(murivo::DesktopEntryTemplate(), executable))) {
        std::cerr << "murivo_write_entry: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
