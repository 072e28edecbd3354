#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// One monitor's place in the layout and the picture it is to show.
struct PlacedPicture {
    Monitor monitor;
    std::filesystem::path picture;
};

// Draws every picture over its monitor's place (scaled to cover it, cut at its centre) into one
// picture of the whole layout, black where no monitor is, for a desktop that spans one picture
// over all monitors. The pictures are decoded a few rows at a time; only the layout's picture is
// held whole, and only until it is encoded. Returns the JPEG's bytes, or "" with `why` set; soon
// "" too once `cancelled` (if given) turns true.
std::string ComposeJpeg(const std::vector<PlacedPicture>& placed, std::string& why,
                        const std::atomic<bool>* cancelled = nullptr);

// The files a composed picture is written to: two names in turn in Murivo's cache folder
// ($XDG_CACHE_HOME/murivo, else ~/.cache/murivo), so that a desktop which ignores a name it
// already holds takes each new one.
class ComposedPictureFiles {
public:
    // `folder`: empty for the cache folder.
    explicit ComposedPictureFiles(std::filesystem::path folder = {});

    // Writes `jpeg` atomically under the name that is not `held` (what the desktop shows now);
    // the path, or empty with `why` set.
    std::filesystem::path Write(const std::string& jpeg, const std::filesystem::path& held,
                                std::string& why) const;
    // Removes the composed pictures other than `kept` (all of them for an empty path).
    void RemoveAllBut(const std::filesystem::path& kept) const;
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace murivo
