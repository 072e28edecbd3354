#pragma once

#include <cstdint>
#include <string>

// One row of the tray icon's popup menu: an ordinary item or a separator.
struct TrayMenuItem {
    // The flags of AppendMenuW: MF_STRING and MF_SEPARATOR.
    static constexpr std::uint32_t kMfString = 0x0;
    static constexpr std::uint32_t kMfSeparator = 0x800;

    std::string text; // UTF-8; empty for a separator
    std::uint32_t flags = kMfString;
    std::uint32_t cmdId = 0; // 0 for a separator

    bool operator==(const TrayMenuItem&) const = default;
};
