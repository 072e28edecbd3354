#pragma once

#include "platform/linux/ComposedPicture.h"
#include "platform/linux/PictureRowReader.h"
#include "platform/linux/X11RootWallpaperScreen.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace murivo {

class CoverScaler;
class X11RootWallpaperUpload;

// What tells one version of a file from another without reading it.
struct PictureIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const PictureIdentity&) const = default;
};

// The identity of the regular file at `picture`; nothing when there is none (or it is no
// regular file).
std::optional<PictureIdentity> IdentityOf(const std::filesystem::path& picture);

// A picture made ready for the root window: scaled and cropped for every monitor, uploaded into a
// pixmap on a connection of its own, and not yet shown. Publishing it is all that is left: a few
// small requests. Dropping it frees the pixmap in the server.
class X11RootWallpaperPicture {
public:
    enum class Publication { kShown, kStale, kFailed };
    // Why a preparation failed: the picture itself (it would fail again as it is), or anything
    // else (cancelled, the display, a file that could not be opened).
    enum class Failure { kNone, kPicture, kOther };
    struct Outcome {
        Failure failure = Failure::kNone;
        PictureIdentity identity; // of the file as it was opened
    };

    ~X11RootWallpaperPicture();
    X11RootWallpaperPicture(const X11RootWallpaperPicture&) = delete;
    X11RootWallpaperPicture& operator=(const X11RootWallpaperPicture&) = delete;

    // Decodes, scales and uploads; null with `why` (and `outcome`, if given) set on failure,
    // or soon after `cancelled` turns true, also in the middle of a decoding. The picture may
    // take what DecodeMemoryFor allows for the screen. An empty display name means the one in
    // DISPLAY. With `each`, every monitor shows the picture placed at its top left corner
    // instead (the first one where none is), and `picture` (the first's) tells the identity.
    static std::unique_ptr<X11RootWallpaperPicture>
    Prepare(const std::string& displayName, const std::filesystem::path& picture,
            const std::atomic<bool>& cancelled, std::string& why, Outcome* outcome = nullptr,
            const std::vector<PlacedPicture>& each = {});

    // Makes the pixmap the root window's background and publishes it in _XROOTPMAP_ID and
    // ESETROOT_PMAP_ID, then frees the previous one. Stale (nothing changed) when the screen's
    // layout is no longer the one it was made for. Publishing more than once is an error.
    Publication Publish(std::string& why);

    const std::filesystem::path& Path() const { return m_path; }
    const PictureIdentity& Identity() const { return m_identity; }
    // What is wrong with the picture although it could be shown (see PictureRowReader), or "".
    const std::string& Warning() const { return m_warning; }

private:
    X11RootWallpaperPicture() = default;
    // Connects, reads the screen's layout and names the pixmap properties.
    bool Connect(const std::string& displayName, std::string& why);
    // Decodes the picture, scaled for every monitor, into a new pixmap; frees the reader.
    Failure Draw(std::unique_ptr<PictureRowReader>& reader, const std::string& displayName,
                 const std::atomic<bool>& cancelled, std::string& why,
                 const std::vector<PlacedPicture>& each);
    // Decodes one picture into the monitors `areas` (indices into the screen's monitors).
    Failure DrawAreas(PictureRowReader& reader, const std::vector<std::size_t>& areas,
                      X11RootWallpaperUpload& upload, const std::atomic<bool>& cancelled,
                      std::string& why);
    Failure PumpRows(PictureRowReader& reader, PictureSize size, std::vector<CoverScaler>& scalers,
                     const std::vector<std::size_t>& areas, X11RootWallpaperUpload& upload,
                     const std::atomic<bool>& cancelled, std::string& why);

    std::filesystem::path m_path;
    PictureIdentity m_identity;
    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    X11Screen m_screen;
    xcb_pixmap_t m_pixmap = XCB_NONE;
    xcb_atom_t m_rootAtom = XCB_ATOM_NONE;
    xcb_atom_t m_setRootAtom = XCB_ATOM_NONE;
    // The server told of a change of the screen's layout since it was read for this picture.
    bool m_layoutChanged = false;
    std::string m_warning;
};

} // namespace murivo
