#pragma once

#include <filesystem>
#include <string>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Sets the wallpaper of the desktops that keep it in GSettings: GNOME and the desktops built on its
// settings (picture-uri, and picture-uri-dark where the schema has it, as file URIs), Cinnamon
// (picture-uri) and MATE (picture-filename, a plain path). The display options stay as they are.
class GSettingsWallpaper : public IWallpaperSetter {
public:
    enum class Variant { kGnome, kCinnamon, kMate };

    explicit GSettingsWallpaper(Variant variant);

    // Whether this desktop's schema and picture key are installed. Opening a schema that is not
    // installed ends the process, so nothing here opens one before looking it up.
    static bool IsAvailable(Variant variant);

    // False when the schema is missing, the key is locked, the settings did not persist (only an
    // in-memory store), or MATE gets a path that is not UTF-8 (GSettings strings must be).
    bool Apply(const std::filesystem::path& picture) override;
    std::string Name() const override;

private:
    Variant m_variant;
};

} // namespace murivo
