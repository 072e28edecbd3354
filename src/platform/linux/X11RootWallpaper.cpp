#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRect>
#include <QSize>

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcX11Wallpaper, "murivo.wallpaper.x11", QtCriticalMsg)

namespace murivo {
namespace {

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XcbReply<Reply> TakeReply(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

// One colour channel of a TrueColor visual: where its bits sit in a pixel value.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// What a pixmap for the root window looks like in memory.
struct RootFormat {
    xcb_window_t root = XCB_NONE;
    QSize size;
    uint8_t depth = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t scanlinePad = 0;
    bool lsbFirst = true;
    Channel red, green, blue;
    uint32_t resourceBase = 0;
    uint32_t resourceMask = 0;

    uint32_t BytesPerRow() const {
        const uint32_t bits = uint32_t(size.width()) * bitsPerPixel;
        return (bits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
    }
    // A QImage in Format_RGB32 already has exactly the bytes this format wants.
    bool MatchesRgb32() const {
        return bitsPerPixel == 32 && red.mask == 0xff0000 && green.mask == 0xff00 &&
               blue.mask == 0xff && lsbFirst == (std::endian::native == std::endian::little);
    }
};

std::optional<Channel> ChannelOf(uint32_t mask) {
    if (mask == 0) {
        return std::nullopt;
    }
    Channel channel{mask, std::countr_zero(mask), std::popcount(mask)};
    const bool contiguous = (mask >> channel.shift) == (uint32_t(1) << channel.bits) - 1;
    if (!contiguous || channel.bits > 8) {
        return std::nullopt;
    }
    return channel;
}

bool FindRootFormat(xcb_connection_t* connection, int screenNumber, RootFormat& format) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        qCWarning(lcX11Wallpaper) << "the display has no screen" << screenNumber;
        return false;
    }
    const xcb_screen_t* screen = screens.data;
    format.root = screen->root;
    format.size = QSize(screen->width_in_pixels, screen->height_in_pixels);
    format.depth = screen->root_depth;
    format.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    format.resourceBase = setup->resource_id_base;
    format.resourceMask = setup->resource_id_mask;
    if (format.depth != 24 && format.depth != 32) {
        qCWarning(lcX11Wallpaper) << "unsupported root depth" << format.depth;
        return false;
    }

    const xcb_visualtype_t* visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0 && !visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        qCWarning(lcX11Wallpaper) << "the root visual is not TrueColor";
        return false;
    }
    const auto red = ChannelOf(visual->red_mask);
    const auto green = ChannelOf(visual->green_mask);
    const auto blue = ChannelOf(visual->blue_mask);
    if (!red || !green || !blue) {
        qCWarning(lcX11Wallpaper) << "unsupported colour masks" << Qt::hex << visual->red_mask
                                  << visual->green_mask << visual->blue_mask;
        return false;
    }
    format.red = *red;
    format.green = *green;
    format.blue = *blue;

    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == format.depth) {
            format.bitsPerPixel = formats.data->bits_per_pixel;
            format.scanlinePad = formats.data->scanline_pad;
        }
    }
    if ((format.bitsPerPixel != 24 && format.bitsPerPixel != 32) || format.scanlinePad < 8) {
        qCWarning(lcX11Wallpaper) << "unsupported pixmap format:" << format.bitsPerPixel
                                  << "bits per pixel";
        return false;
    }
    return true;
}

// The picture's bytes, mapped whole when possible: Qt hands an in-memory buffer to libjpeg in
// one piece, which keeps its fast Huffman path on (in 4 KiB reads it drops out near each end).
struct PictureSource {
    QFile file;
    QBuffer buffer;
    QIODevice* device = nullptr;
};

bool OpenPicture(const std::filesystem::path& picture, PictureSource& source) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(picture.native()));
    // By descriptor: Qt cannot name a file whose bytes are not valid UTF-8, and the open must
    // never block (a pipe named x.jpg).
    std::string why;
    const int fd = OpenPictureFile(picture, why);
    if (fd < 0 || !source.file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        qCWarning(lcX11Wallpaper) << "cannot open" << name << (fd < 0 ? why.c_str() : "");
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    source.device = &source.file;
    const qint64 size = source.file.size();
    if (uchar* mapped = size > 0 ? source.file.map(0, size) : nullptr) {
        source.buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
        if (source.buffer.open(QIODevice::ReadOnly)) {
            source.device = &source.buffer;
        }
    }
    return true;
}

QRect CentredRect(QSize outer, QSize inner) {
    return QRect((outer.width() - inner.width()) / 2, (outer.height() - inner.height()) / 2,
                 inner.width(), inner.height());
}

// Scales to cover the screen and crops the centre, leaving the image exactly screen-sized.
QImage CoverAndCrop(QImage image, QSize screen) {
    if (image.size() == screen) {
        return image;
    }
    const QSize cover = image.size().scaled(screen, Qt::KeepAspectRatioByExpanding);
    if (cover != image.size()) {
        image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.copy(CentredRect(cover, screen));
}

QImage ToOpaqueRgb32(QImage image) {
    if (image.format() == QImage::Format_RGB32) {
        return image;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // Premultiplied pixels with full alpha are the picture laid over black.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] |= 0xff000000u;
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage DecodeCoveringScreen(const std::filesystem::path& picture, QSize screen) {
    PictureSource source;
    if (!OpenPicture(picture, source)) {
        return {};
    }
    // Told apart by content, as a file name's suffix may lie.
    QImageReader reader(source.device);
    if (!reader.canRead()) {
        qCWarning(lcX11Wallpaper) << "not a picture Qt can read:"
                                  << QFile::decodeName(picture.c_str());
        return {};
    }
    reader.setAutoTransform(true);
    // Formats that cannot decode scaled need the whole picture in memory first.
    reader.setAllocationLimit(1024);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // Scaling and clipping happen before the orientation tag is applied.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize target = turned ? screen.transposed() : screen;
        const QSize cover = stored.scaled(target, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(cover);
        reader.setScaledClipRect(CentredRect(cover, target));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcX11Wallpaper) << "cannot decode" << QFile::decodeName(picture.c_str()) << ":"
                                  << reader.errorString();
        return {};
    }
    return ToOpaqueRgb32(CoverAndCrop(std::move(image), screen));
}

uint32_t PixelValue(const RootFormat& format, QRgb rgb) {
    const auto place = [](const Channel& channel, int value) {
        return (uint32_t(value) >> (8 - channel.bits)) << channel.shift;
    };
    uint32_t value = place(format.red, qRed(rgb)) | place(format.green, qGreen(rgb)) |
                     place(format.blue, qBlue(rgb));
    // Bits outside the colour masks are alpha on a 32-bit visual: keep them opaque.
    const uint32_t depthMask = format.depth >= 32 ? ~0u : (1u << format.depth) - 1;
    return value | (depthMask & ~(format.red.mask | format.green.mask | format.blue.mask));
}

void ConvertRows(const RootFormat& format, const QImage& image, int firstRow, int rows,
                 std::vector<uint8_t>& out) {
    const uint32_t stride = format.BytesPerRow();
    const int bytesPerPixel = format.bitsPerPixel / 8;
    out.assign(size_t(stride) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(firstRow + y));
        uint8_t* pixel = out.data() + size_t(stride) * y;
        for (int x = 0; x < image.width(); ++x, pixel += bytesPerPixel) {
            const uint32_t value = PixelValue(format, in[x]);
            for (int b = 0; b < bytesPerPixel; ++b) {
                const int byte = format.lsbFirst ? b : bytesPerPixel - 1 - b;
                pixel[b] = uint8_t(value >> (8 * byte));
            }
        }
    }
}

std::optional<xcb_pixmap_t> UploadPixmap(xcb_connection_t* connection, const RootFormat& format,
                                         const QImage& image) {
    const uint32_t stride = format.BytesPerRow();
    const uint64_t maxRequestBytes = uint64_t(xcb_get_maximum_request_length(connection)) * 4;
    const uint64_t header = sizeof(xcb_put_image_request_t);
    const uint64_t rowsPerRequest =
        maxRequestBytes > header ? (maxRequestBytes - header) / stride : 0;
    if (rowsPerRequest == 0) {
        qCWarning(lcX11Wallpaper) << "a single row does not fit in one X request";
        return std::nullopt;
    }
    const int width = format.size.width();
    const int height = format.size.height();
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, format.depth, pixmap, format.root, uint16_t(width),
                      uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);

    const bool direct = format.MatchesRgb32();
    std::vector<uint8_t> converted;
    for (int y = 0; y < height;) {
        const int rows = int(std::min<uint64_t>(rowsPerRequest, uint64_t(height - y)));
        const uint8_t* data = image.constScanLine(y);
        if (!direct) {
            ConvertRows(format, image, y, rows, converted);
            data = converted.data();
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width),
                      uint16_t(rows), 0, int16_t(y), 0, format.depth, stride * uint32_t(rows),
                      data);
        y += rows;
    }
    xcb_free_gc(connection, gc);
    return pixmap;
}

// Waits until the server has handled every request sent so far; false if any of them failed.
bool Synchronise(xcb_connection_t* connection, const char* step) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
    bool ok = error == nullptr;
    std::free(error);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if (event->response_type == 0) {
            const auto* x11Error = reinterpret_cast<xcb_generic_error_t*>(event);
            qCWarning(lcX11Wallpaper) << step << "failed: X error" << x11Error->error_code
                                      << "in request" << x11Error->major_code;
            ok = false;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection)) {
        qCWarning(lcX11Wallpaper) << step << "failed: the connection to the display broke";
        ok = false;
    }
    return ok;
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

} // namespace

X11RootWallpaper::X11RootWallpaper(std::string displayName)
    : m_displayName(std::move(displayName)) {}

bool X11RootWallpaper::Apply(const std::filesystem::path& picture) {
    int screenNumber = 0;
    XcbConnection connection(
        xcb_connect(m_displayName.empty() ? nullptr : m_displayName.c_str(), &screenNumber));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        const QByteArray display =
            m_displayName.empty() ? qgetenv("DISPLAY") : QByteArray(m_displayName.c_str());
        qCWarning(lcX11Wallpaper) << "cannot connect to the X display" << display;
        return false;
    }
    RootFormat format;
    if (!FindRootFormat(c, screenNumber, format)) {
        return false;
    }
    // Let the server answer these while the picture decodes.
    xcb_prefetch_maximum_request_length(c);
    static constexpr char kRootPixmap[] = "_XROOTPMAP_ID";
    static constexpr char kSetRootPixmap[] = "ESETROOT_PMAP_ID";
    const auto rootAtomCookie = xcb_intern_atom(c, 0, sizeof kRootPixmap - 1, kRootPixmap);
    const auto setRootAtomCookie = xcb_intern_atom(c, 0, sizeof kSetRootPixmap - 1, kSetRootPixmap);
    xcb_flush(c);

    const QImage image = DecodeCoveringScreen(picture, format.size);
    if (image.isNull()) {
        return false;
    }
    const std::optional<xcb_pixmap_t> pixmap = UploadPixmap(c, format, image);
    const xcb_atom_t rootAtom = AtomReply(c, rootAtomCookie);
    const xcb_atom_t setRootAtom = AtomReply(c, setRootAtomCookie);
    if (!pixmap || rootAtom == XCB_ATOM_NONE || setRootAtom == XCB_ATOM_NONE ||
        !Synchronise(c, "uploading the picture")) {
        return false;
    }

    const auto oldRoot =
        PixmapReply(c, xcb_get_property(c, 0, format.root, rootAtom, XCB_ATOM_PIXMAP, 0, 1));
    const auto oldSetRoot =
        PixmapReply(c, xcb_get_property(c, 0, format.root, setRootAtom, XCB_ATOM_PIXMAP, 0, 1));

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, format.root, rootAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &*pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, format.root, setRootAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &*pixmap);
    xcb_change_window_attributes(c, format.root, XCB_CW_BACK_PIXMAP, &*pixmap);
    xcb_clear_area(c, 0, format.root, 0, 0, 0, 0);

    // When both properties agree, the pixmap's owner set it the same way and retained its
    // resources for us to free; anything else belongs to a program that frees its own.
    // Never kill a stale id that the server has since handed to this very connection. Freeing
    // it only once ours is up means a failure above leaves the old wallpaper intact.
    if (oldRoot && oldRoot == oldSetRoot && *oldRoot != XCB_NONE &&
        (*oldRoot & ~format.resourceMask) != format.resourceBase) {
        const auto kill = xcb_kill_client_checked(c, *oldRoot);
        if (xcb_generic_error_t* error = xcb_request_check(c, kill)) {
            // The owner is already gone: nothing left to free.
            qCDebug(lcX11Wallpaper)
                << "previous wallpaper owner already gone, X error" << error->error_code;
            std::free(error);
        }
    }
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    if (!Synchronise(c, "publishing the wallpaper")) {
        // Don't leave a half-published pixmap behind in the server.
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_DESTROY_ALL);
        xcb_flush(c);
        return false;
    }
    return true;
}

} // namespace murivo
