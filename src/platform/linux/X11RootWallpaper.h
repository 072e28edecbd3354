#pragma once

#include "platform/IWallpaperSetter.h"
#include "platform/linux/ScreenLayout.h"
#include "platform/linux/X11RootWallpaperPicture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QObject;

namespace murivo {

class X11RootWallpaperWorker;

// Paints the picture on the root window of a plain X11 desktop: each monitor gets its own copy,
// scaled to cover it and cropped at its centre, in a pixmap that outlives this process and is
// published in _XROOTPMAP_ID / ESETROOT_PMAP_ID so that pseudo-transparent panels and the next
// program that sets the background (including us) can find it and free the previous one.
//
// Pictures are decoded and uploaded on a worker thread; the thread that calls Apply (the event
// loop) only swaps the finished pixmap in. Prefetch prepares the picture that comes next, so
// that its Apply is only that swap. Apply and Prefetch must be called on a thread with a Qt
// event loop: results of the worker arrive there.
//
// A picture that cannot be shown as it is (broken, or claiming more than the screen needs) is
// named on stderr with the reason, once a run, and skipped at once until the file changes.
class X11RootWallpaper : public IWallpaperSetter {
public:
    using MonitorLayout = std::function<std::vector<Monitor>()>;

    // An empty display name means the one in DISPLAY; `monitors`, by default the screens Qt
    // knows (RandR's monitors), names the monitors and their places for a picture each.
    explicit X11RootWallpaper(std::string displayName = {},
                              MonitorLayout monitors = QtScreenLayout);
    ~X11RootWallpaper() override;

    // True when the picture is shown, or when it is being prepared to be shown as soon as it is
    // ready (the result handler then tells how it ended); false when it failed at once. A later
    // Apply supersedes one still being prepared.
    bool Apply(const std::filesystem::path& picture) override;
    void Prefetch(const std::filesystem::path& picture) override;
    std::vector<Monitor> Monitors() override { return m_monitors(); }
    // As Apply, each monitor drawn from its own picture; reports name the first picture.
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override;
    std::string Name() const override { return "x11"; }

    // Reports later: once for each Apply that returned true, from the event loop.
    bool SetResultHandler(ResultHandler handler) override;
    // The picture that is ready for the next Apply, if one is.
    std::optional<std::filesystem::path> PreparedPicture();

private:
    // A picture being prepared on the worker, told apart by its ticket.
    struct Preparation {
        std::filesystem::path path;
        std::uint64_t ticket = 0;
        std::vector<PlacedPicture> each; // a picture per monitor; `path` is the first's
    };
    // What the worker made of a picture prepared ahead, left for the event loop to take when it
    // next needs it: a picture ahead wakes nothing.
    struct Ready {
        std::uint64_t ticket = 0;
        std::unique_ptr<X11RootWallpaperPicture> prepared;
        std::string why;
        X11RootWallpaperPicture::Outcome outcome;
    };
    std::uint64_t Submit(bool show, const std::filesystem::path& picture,
                         const std::vector<PlacedPicture>& each = {});
    // What Apply and ApplyEach first do: the picture still on its way gives way.
    void Supersede();
    // Makes the picture to show the one of `ticket`, and takes its result if it is ready.
    std::optional<Ready> Want(std::uint64_t ticket);
    // Apply of a picture refused before.
    bool AnswerRefused(const std::filesystem::path& picture);
    // Shows the picture prepared ahead: Apply's result, or nothing when it must be made again.
    std::optional<bool> PublishPrepared();
    // Takes in the result prepared ahead, if the worker left one.
    void CollectAhead();
    void Deliver(std::uint64_t ticket, std::unique_ptr<X11RootWallpaperPicture> prepared,
                 const std::string& why, const X11RootWallpaperPicture::Outcome& outcome);
    // Remembers that this version of the picture cannot be shown, and says why.
    void Refuse(const std::filesystem::path& picture, const std::string& why,
                const PictureIdentity& identity);
    bool IsRefused(const std::filesystem::path& picture, const PictureIdentity& identity) const;
    // One line on stderr naming the picture, the first time in this run that it has one.
    void WarnOnce(const std::filesystem::path& picture, const std::string& why,
                  const char* outcome);
    // Shows the wanted picture, prepared, now and reports it; when the screen changed since it
    // was made, prepares it again.
    void ShowPrepared(std::unique_ptr<X11RootWallpaperPicture> prepared);
    void Report(const std::filesystem::path& picture, SetResult result);

    std::string m_displayName;
    MonitorLayout m_monitors;
    std::unique_ptr<QObject> m_context; // where the worker's results and reports are queued
    ResultHandler m_handler;
    std::uint64_t m_lastTicket = 0;
    std::optional<Preparation> m_wanted;                 // to be shown as soon as it is ready
    std::optional<Preparation> m_ahead;                  // being prepared ahead
    std::unique_ptr<X11RootWallpaperPicture> m_prepared; // ready, for the next Apply
    std::map<std::filesystem::path, PictureIdentity> m_refused;
    std::set<std::filesystem::path> m_warned;
    // Refused while it was prepared ahead, and not yet asked for.
    std::optional<std::filesystem::path> m_failedAhead;
    std::mutex m_readyMutex; // guards the two below, shared with the worker
    std::uint64_t m_wantedTicket = 0;
    std::optional<Ready> m_readyAhead;
    std::unique_ptr<X11RootWallpaperWorker> m_worker; // last: stops before the rest goes
};

} // namespace murivo
