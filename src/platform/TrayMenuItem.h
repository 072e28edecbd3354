#pragma once

#include <cstdint>
#include <string>

// One row of the tray icon's popup menu: an ordinary item or a separator.
struct TrayMenuItem {
    static constexpr std::uint32_t MF_STRING = 0x0;
    static constexpr std::uint32_t MF_SEPARATOR = 0x800;

    std::string text; // UTF-8; empty for a separator
    std::uint32_t flags = MF_STRING;
    std::uint32_t cmdId = 0; // 0 for a separator

    bool operator==(const TrayMenuItem&) const = default;
};
