#include "platform/linux/X11RootWallpaperPicture.h"

#include "platform/linux/BatchScheduling.h"
#include "platform/linux/CoverScaler.h"
#include "platform/linux/LongPath.h"
#include "platform/linux/PictureFile.h"
#include "platform/linux/PictureRowReader.h"
#include "platform/linux/X11RootWallpaperUpload.h"

#include <xcb/randr.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace murivo {
namespace {

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XcbReply<Reply> TakeReply(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

constexpr char kRootPixmap[] = "_XROOTPMAP_ID";
constexpr char kSetRootPixmap[] = "ESETROOT_PMAP_ID";
// Source rows decoded per read.
constexpr int kRowsPerRead = 16;

PictureIdentity IdentityFromStat(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size,
            int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

// Reads the events and errors that came in so far; false if any of the errors is of a request
// with another major opcode than `ignored`. Notes a change of the screen's layout in
// `layoutChanged`.
bool TakeEvents(xcb_connection_t* connection, const char* step, std::string& why, uint8_t ignored,
                bool& layoutChanged) {
    bool ok = true;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const auto* x11Error = reinterpret_cast<xcb_generic_error_t*>(event);
        if (event->response_type == 0) {
            if (ignored == 0 || x11Error->major_code != ignored) {
                why = std::string(step) + " failed: X error " +
                      std::to_string(x11Error->error_code) + " in request " +
                      std::to_string(x11Error->major_code);
                ok = false;
            }
        } else if (IsX11LayoutChange(connection, event)) {
            layoutChanged = true;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection)) {
        why = std::string(step) + " failed: the connection to the display broke";
        ok = false;
    }
    return ok;
}

// Waits until the server has handled every request sent so far; false if any of them failed,
// errors of requests with the major opcode `ignored` aside.
bool Synchronise(xcb_connection_t* connection, const char* step, std::string& why,
                 bool& layoutChanged, uint8_t ignored = 0) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
    const bool ok = error == nullptr;
    std::free(error);
    return TakeEvents(connection, step, why, ignored, layoutChanged) && ok;
}

xcb_atom_t AtomReply(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    auto reply = TakeReply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<xcb_pixmap_t> PixmapReply(xcb_connection_t* connection,
                                        xcb_get_property_cookie_t cookie) {
    auto reply = TakeReply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4) {
        return std::nullopt;
    }
    xcb_pixmap_t pixmap = XCB_NONE;
    std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
    return pixmap;
}

// Opens the picture and tells which version of it is open: a descriptor, or -1 with `why` set.
int OpenIdentified(const std::filesystem::path& picture, PictureIdentity& identity,
                   std::string& why) {
    const int fd = OpenPictureFile(picture, why);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (fd >= 0) {
        identity = IdentityFromStat(info);
    }
    return fd;
}

// The least scale of the picture that gives each of `areas` all the pixels it shows.
double ScaleNeeded(const X11Screen& screen, const std::vector<std::size_t>& areas,
                   PictureSize shown) {
    double needed = 0;
    for (const std::size_t m : areas) {
        const X11Area& area = screen.monitors[m];
        needed = std::max(
            {needed, double(area.width) / shown.width, double(area.height) / shown.height});
    }
    return needed;
}

std::vector<CoverScaler> ScalersFor(const X11Screen& screen, const std::vector<std::size_t>& areas,
                                    PictureSize size) {
    std::vector<CoverScaler> scalers;
    scalers.reserve(areas.size());
    for (const std::size_t m : areas) {
        const X11Area& area = screen.monitors[m];
        scalers.emplace_back(size.width, size.height,
                             CentredCoverCrop(size.width, size.height, area.width, area.height),
                             area.width, area.height);
    }
    return scalers;
}

// Which placed picture each of the screen's monitors shows: the one at its top left corner,
// else the first.
std::vector<std::size_t> PictureOfEachArea(const X11Screen& screen,
                                           const std::vector<PlacedPicture>& each) {
    std::vector<std::size_t> pictures(screen.monitors.size(), 0);
    for (std::size_t m = 0; m < screen.monitors.size(); ++m) {
        for (std::size_t p = 0; p < each.size(); ++p) {
            if (each[p].monitor.x == screen.monitors[m].x &&
                each[p].monitor.y == screen.monitors[m].y) {
                pictures[m] = p;
                break;
            }
        }
    }
    return pictures;
}

} // namespace

std::optional<PictureIdentity> IdentityOf(const std::filesystem::path& picture) {
    struct stat info {};
    if (!StatAnyLength(picture.native(), info) || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return IdentityFromStat(info);
}

X11RootWallpaperPicture::~X11RootWallpaperPicture() {
    if (m_connection) {
        // Not published: the pixmap goes with the connection.
        xcb_disconnect(m_connection);
    }
}

std::unique_ptr<X11RootWallpaperPicture>
X11RootWallpaperPicture::Prepare(const std::string& displayName,
                                 const std::filesystem::path& picture,
                                 const std::atomic<bool>& cancelled, std::string& why,
                                 Outcome* outcome, const std::vector<PlacedPicture>& each) {
    Outcome ignored;
    Outcome& told = outcome ? *outcome : ignored;
    std::unique_ptr<X11RootWallpaperPicture> prepared(new X11RootWallpaperPicture);
    prepared->m_path = picture;
    told.failure = Failure::kOther;
    // Never blocks: a pipe or a device behind a picture's name is not opened at all.
    const int fd = OpenIdentified(picture, prepared->m_identity, why);
    if (fd < 0) {
        return nullptr;
    }
    told.identity = prepared->m_identity;
    if (!prepared->Connect(displayName, why)) {
        ::close(fd);
        return nullptr;
    }
    // What the screen needs bounds what the picture may take, whatever its header claims.
    const X11Screen& screen = prepared->m_screen;
    DecodeLimits limits;
    limits.memory = DecodeMemoryFor(int64_t(screen.width) * screen.height);
    limits.cancelled = &cancelled;
    std::unique_ptr<PictureRowReader> reader = OpenPictureRows(fd, why, limits);
    if (!reader) {
        told.failure = cancelled.load() ? Failure::kOther : Failure::kPicture;
        return nullptr;
    }
    told.failure = prepared->Draw(reader, displayName, cancelled, why, each);
    if (told.failure != Failure::kNone) {
        return nullptr;
    }
    return prepared;
}

bool X11RootWallpaperPicture::Connect(const std::string& displayName, std::string& why) {
    xcb_connection_t* c =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &m_screenNumber);
    m_connection = c;
    if (xcb_connection_has_error(c)) {
        why = "cannot connect to the X display";
        return false;
    }
    // Asked for together: each would otherwise cost a round trip of its own. (BIG-REQUESTS
    // matters only to uploads without shared memory, which ask for the request length then.)
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    // The last of them first: replies come in order, so the other is in by then.
    xcb_get_extension_data(c, &xcb_shm_id);
    // Watched from before the layout is read: a change while the picture waits to be shown is
    // then told without asking again when it is.
    if (const xcb_window_t root = X11RootOf(c, m_screenNumber); root != XCB_NONE) {
        WatchX11Layout(c, root);
    }
    // Answered before the layout's replies, which the query waits for anyway.
    const auto rootAtomCookie = xcb_intern_atom(c, 0, sizeof kRootPixmap - 1, kRootPixmap);
    const auto setRootAtomCookie = xcb_intern_atom(c, 0, sizeof kSetRootPixmap - 1, kSetRootPixmap);
    if (!QueryX11Screen(c, m_screenNumber, m_screen, why)) {
        return false;
    }
    m_rootAtom = AtomReply(c, rootAtomCookie);
    m_setRootAtom = AtomReply(c, setRootAtomCookie);
    if (m_rootAtom == XCB_ATOM_NONE || m_setRootAtom == XCB_ATOM_NONE) {
        why = "cannot name the root pixmap properties";
        return false;
    }
    return true;
}

X11RootWallpaperPicture::Failure
X11RootWallpaperPicture::Draw(std::unique_ptr<PictureRowReader>& reader,
                              const std::string& displayName, const std::atomic<bool>& cancelled,
                              std::string& why, const std::vector<PlacedPicture>& each) {
    xcb_connection_t* c = m_connection;
    m_pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, m_screen.depth, m_pixmap, m_screen.root, uint16_t(m_screen.width),
                      uint16_t(m_screen.height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = m_screen.PixelValue(0, 0, 0);
    xcb_create_gc(c, gc, m_pixmap, XCB_GC_FOREGROUND, &black);
    X11RootWallpaperUpload upload(c, displayName, m_screen, m_pixmap, gc);
    if (!upload.Begin(why)) {
        return Failure::kOther;
    }
    // One picture's areas at a time: only one decoder is ever open.
    const std::vector<std::size_t> pictureOf =
        each.empty() ? std::vector<std::size_t>(m_screen.monitors.size(), 0)
                     : PictureOfEachArea(m_screen, each);
    for (std::size_t p = 0; p < std::max<std::size_t>(each.size(), 1); ++p) {
        std::vector<std::size_t> areas;
        for (std::size_t m = 0; m < pictureOf.size(); ++m) {
            if (pictureOf[m] == p) {
                areas.push_back(m);
            }
        }
        if (areas.empty()) {
            continue;
        }
        if (p > 0 || !reader) {
            const int fd = ::open(each[p].picture.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat info {};
            if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                why = each[p].picture.string() + ": not a readable regular file";
                if (fd >= 0) {
                    ::close(fd);
                }
                return Failure::kOther;
            }
            DecodeLimits limits;
            limits.memory = DecodeMemoryFor(int64_t(m_screen.width) * m_screen.height);
            limits.cancelled = &cancelled;
            reader = OpenPictureRows(fd, why, limits);
            if (!reader) {
                return cancelled.load() ? Failure::kOther : Failure::kPicture;
            }
        }
        if (const Failure failure = DrawAreas(*reader, areas, upload, cancelled, why);
            failure != Failure::kNone) {
            return failure;
        }
        if (m_warning.empty()) {
            m_warning = reader->Warning();
        }
        // The decoder's buffers go before the next one or the server is waited for.
        reader.reset();
    }
    upload.Finish();
    xcb_free_gc(c, gc);
    if (!Synchronise(c, "uploading the picture", why, m_layoutChanged)) {
        return Failure::kOther;
    }
    upload.Received();
    return Failure::kNone;
}

X11RootWallpaperPicture::Failure
X11RootWallpaperPicture::DrawAreas(PictureRowReader& reader, const std::vector<std::size_t>& areas,
                                   X11RootWallpaperUpload& upload,
                                   const std::atomic<bool>& cancelled, std::string& why) {
    const PictureSize shown = reader.ShownSize();
    if (shown.width <= 0 || shown.height <= 0) {
        why = "the picture is empty";
        return Failure::kPicture;
    }
    // Decode no larger than the most demanding monitor needs.
    const PictureSize size = reader.Start(std::min(ScaleNeeded(m_screen, areas, shown), 1.0));
    if (size.width <= 0 || size.height <= 0) {
        why = reader.Error();
        return cancelled.load() ? Failure::kOther : Failure::kPicture;
    }
    std::vector<CoverScaler> scalers = ScalersFor(m_screen, areas, size);
    return PumpRows(reader, size, scalers, areas, upload, cancelled, why);
}

X11RootWallpaperPicture::Failure X11RootWallpaperPicture::PumpRows(
    PictureRowReader& reader, PictureSize size, std::vector<CoverScaler>& scalers,
    const std::vector<std::size_t>& areas, X11RootWallpaperUpload& upload,
    const std::atomic<bool>& cancelled, std::string& why) {
    const size_t sourceStride = size_t(size.width) * kPictureBytesPerPixel;
    std::vector<uint8_t> rows(sourceStride * kRowsPerRead);
    int lastNeeded = 0;
    for (const CoverScaler& scaler : scalers) {
        lastNeeded = std::max(lastNeeded, scaler.LastNeededSourceRow());
    }
    for (int row = 0; row <= lastNeeded;) {
        if (cancelled.load(std::memory_order_relaxed)) {
            why = "cancelled";
            return Failure::kOther;
        }
        const int got = reader.ReadRows(rows.data(), sourceStride, kRowsPerRead);
        if (got <= 0) {
            why = got < 0 ? reader.Error() : "the picture ended early";
            // Stopped inside the decoding, the reader fails too: no fault of the picture's.
            return cancelled.load() ? Failure::kOther : Failure::kPicture;
        }
        for (int i = 0; i < got; ++i) {
            for (size_t m = 0; m < scalers.size(); ++m) {
                CoverScaler& scaler = scalers[m];
                const int first = scaler.NextOutputRow();
                const int done = scaler.PushRow(rows.data() + sourceStride * size_t(i));
                for (int k = 0; k < done; ++k) {
                    m_screen.ConvertRow(scaler.OutputRow(k), m_screen.monitors[areas[m]].width,
                                        upload.Row(areas[m], first + k));
                }
            }
        }
        row += got;
    }
    for (const CoverScaler& scaler : scalers) {
        if (!scaler.Done()) {
            why = "the picture ended early";
            return Failure::kPicture;
        }
    }
    return Failure::kNone;
}

X11RootWallpaperPicture::Publication X11RootWallpaperPicture::Publish(std::string& why) {
    xcb_connection_t* c = m_connection;
    if (!c) {
        why = "already published";
        return Publication::kFailed;
    }
    // At a tick the event loop waits on the server as the worker does.
    const BatchScheduling whileWaiting;
    const xcb_window_t root = m_screen.root;
    const auto oldRootCookie = xcb_get_property(c, 0, root, m_rootAtom, XCB_ATOM_PIXMAP, 0, 1);
    const auto oldSetRootCookie =
        xcb_get_property(c, 0, root, m_setRootAtom, XCB_ATOM_PIXMAP, 0, 1);
    // The last reply first: replies come in order, so the other is in by then.
    const auto oldSetRoot = PixmapReply(c, oldSetRootCookie);
    const auto oldRoot = PixmapReply(c, oldRootCookie);
    // The server told of every change of the layout it made before it answered.
    if (!TakeEvents(c, "reading the wallpaper's properties", why, 0, m_layoutChanged)) {
        return Publication::kFailed;
    }
    if (m_layoutChanged) {
        X11Screen now;
        if (!QueryX11Screen(c, m_screenNumber, now, why, &m_screen)) {
            return Publication::kFailed;
        }
        if (!now.SameLayout(m_screen)) {
            why = "the screen changed since the picture was prepared";
            return Publication::kStale;
        }
    }

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, m_rootAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &m_pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, m_setRootAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &m_pixmap);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &m_pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);

    // When both properties agree, the pixmap's owner set it the same way and retained its
    // resources for us to free; anything else belongs to a program that frees its own.
    // Never kill a stale id that the server has since handed to this very connection. Freeing
    // it only once ours is up means a failure above leaves the old wallpaper intact.
    if (oldRoot && oldRoot == oldSetRoot && *oldRoot != XCB_NONE &&
        (*oldRoot & ~m_screen.resourceMask) != m_screen.resourceBase) {
        // An error means the owner is already gone: nothing left to free.
        xcb_kill_client(c, *oldRoot);
    }
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    if (!Synchronise(c, "publishing the wallpaper", why, m_layoutChanged, XCB_KILL_CLIENT)) {
        // Don't leave a half-published pixmap behind in the server.
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_DESTROY_ALL);
        xcb_flush(c);
        return Publication::kFailed;
    }
    xcb_disconnect(c);
    m_connection = nullptr;
    return Publication::kShown;
}

} // namespace murivo
