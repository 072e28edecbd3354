#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QObject;

#include "platform/IWallpaperSetter.h"
#include "platform/linux/ComposedPicture.h"
#include "platform/linux/ScreenLayout.h"

namespace murivo {

// Sets the wallpaper of the desktops that keep it in GSettings: GNOME and the desktops built on its
// settings (picture-uri, and picture-uri-dark where the schema has it, as file URIs), Cinnamon
// (picture-uri) and MATE (picture-filename, a plain path). The display options stay as they are,
// but for a picture per monitor: those desktops show one picture, so the monitors' pictures are
// composed into one (ComposedPicture.h) that picture-options 'spanned' lays over all of them. The
// user's own option is kept in the cache folder meanwhile and comes back with the next single
// picture. The composing runs on a thread of its own; its set is reported from the event loop.
class GSettingsWallpaper : public IWallpaperSetter {
public:
    enum class Variant { kGnome, kCinnamon, kMate };
    using MonitorLayout = std::function<std::vector<Monitor>()>;

    // `monitors`: by default the screens Qt knows; `files`: where composed pictures go.
    explicit GSettingsWallpaper(Variant variant, MonitorLayout monitors = QtScreenLayout,
                                ComposedPictureFiles files = ComposedPictureFiles());
    // Waits for a picture being composed, which is told to stop first.
    ~GSettingsWallpaper() override;
    GSettingsWallpaper(const GSettingsWallpaper&) = delete;
    GSettingsWallpaper& operator=(const GSettingsWallpaper&) = delete;

    // Whether this desktop's schema and picture key are installed. Opening a schema that is not
    // installed ends the process, so nothing here opens one before looking it up.
    static bool IsAvailable(Variant variant);

    // False when the schema is missing, the key is locked, the settings did not persist (only an
    // in-memory store), or MATE gets a path that is not UTF-8 (GSettings strings must be).
    bool Apply(const std::filesystem::path& picture) override;
    std::vector<Monitor> Monitors() override { return m_monitors(); }
    // True once the composing has begun; how it ended is reported (naming the first picture).
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override;
    // Reports later: once for each Apply or ApplyEach that returned true, from the event loop.
    bool SetResultHandler(ResultHandler handler) override;
    std::string Name() const override;

private:
    // The picture keys get `picture`; false as for Apply.
    bool SetPicture(const std::filesystem::path& picture);
    // picture-options 'spanned', the user's own option kept; or that option back.
    bool SpanOverAllMonitors();
    void RestoreUsersOption();
    // The picture the desktop holds now, as a path ("" when it holds none or cannot tell).
    std::filesystem::path HeldPicture() const;

    // A picture per monitor on its way.
    struct Composing {
        std::uint64_t ticket = 0;
        std::filesystem::path first;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    // The picture on its way gives way to a newer set.
    void GiveWay();
    // On the event loop, once the composing of `ticket` ended with `jpeg` ("" with `why`).
    void FinishEach(std::uint64_t ticket, const std::string& jpeg, const std::string& why);
    void Report(const std::filesystem::path& picture, SetResult result);

    Variant m_variant;
    MonitorLayout m_monitors;
    ComposedPictureFiles m_files;
    std::unique_ptr<QObject> m_context; // where the composer's results are queued
    ResultHandler m_handler;
    std::optional<Composing> m_composing;
    std::uint64_t m_lastTicket = 0;
    std::thread m_composer;
};

} // namespace murivo
