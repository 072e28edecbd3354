/*
 * Checks the command link button from its pixels up to its behaviour in a window. The drawing
 * tests paint an item with fixed font and colours on a magenta image, then compare pixels, or the
 * bounds of the ink, with expected values and the item's layout. Later tests use real buttons for
 * the choice of mode, the note buffer, hover tracking and the focus cue. A button settles its mode
 * when it is constructed, so a test that needs a certain mode sets up ScopedCommandLinkMode first
 * and makes the button afterwards.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "ui/CGCommandLinkButton.h"

namespace {

// Magenta occurs in none of the palette colours below, so a pixel that still has it was not
// painted.
const QRgb kCanvas = qRgb(255, 0, 255);
const QRgb kFace = qRgb(212, 208, 200);
// The focus rectangle inverts the pixels under it; on the plain face each channel becomes 255
// minus its value, here (43, 47, 55).
const QRgb kFaceInverted = qRgb(255 - 212, 255 - 208, 255 - 200);
const QRgb kText = qRgb(10, 20, 30);
const QRgb kLight = qRgb(255, 255, 255);
const QRgb kDark = qRgb(128, 128, 128);
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Fixed colours keep the pixel comparisons independent of the desktop theme. The four differ from
// each other, so a pixel tells which role painted it.
QPalette TestPalette() {
    QPalette palette;
    palette.setColor(QPalette::Button, kFace);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::Light, kLight);
    palette.setColor(QPalette::Dark, kDark);
    return palette;
}

// The size is in pixels, not points, so the screen's resolution does not change the text metrics.
QFont TestFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

// The state flags keep their defaults here; a test that needs pressed, hot, focused or disabled
// sets them on the returned item.
murivo::CommandLinkItem MakeItem(const QRect& rect, const QString& title, const QString& note) {
    murivo::CommandLinkItem item;
    item.rect = rect;
    item.title = title;
    item.note = note;
    item.font = TestFont();
    item.palette = TestPalette();
    return item;
}

// The painter starts with the control's font selected, as the button's own paint does.
QImage Paint(const murivo::CommandLinkItem& item, const QSize& canvas) {
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(kCanvas);
    QPainter painter(&image);
    painter.setFont(TestFont());
    CCGCommandLinkButton::DrawItem(painter, item);
    return image;
}

// A QPainter needs a device even if it only measures, hence the 1×1 image. The font must be the
// one Paint selects, or the boxes would not match the painted text.
murivo::CommandLinkLayout LayoutOf(const murivo::CommandLinkItem& item) {
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(TestFont());
    return CCGCommandLinkButton::Layout(painter, item);
}

// The bounds of the pixels in `region` that `match` picks; null when there are none.
QRect Bounds(const QImage& image, const QRect& region, const std::function<bool(QRgb)>& match) {
    // A null QRect united with another gives the other, so the first match sets the bounds and
    // later ones only widen them.
    QRect bounds;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (match(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// All three channels must be below the face colour, so blended edge pixels of the text count too.
// The magenta canvas does not, because its red and blue are higher.
bool IsDarkInk(QRgb c) {
    return qRed(c) < qRed(kFace) && qGreen(c) < qGreen(kFace) && qBlue(c) < qBlue(kFace);
}
bool IsLightInk(QRgb c) {
    return qRed(c) > qRed(kFace) && qGreen(c) > qGreen(kFace) && qBlue(c) > qBlue(kFace);
}
// The limit is grey 108, which is 128 less 20. The text colour has grey 18 and passes; the face at
// 208 and the disabled shadow at 128 do not. An inverted focus dot has grey 46 and would pass, so
// the regions searched for text must be free of the focus rectangle.
bool IsTextInk(QRgb c) {
    return qGray(c) < qGray(kDark) - 20;
}

// Replaces the test that picks the button's mode and puts the previous one back at the end of the
// scope, also when a failed ASSERT leaves the test early. Scopes can nest, as each keeps what it
// replaced.
class ScopedCommandLinkMode {
public:
    explicit ScopedCommandLinkMode(bool native)
        : m_previous(CCGCommandLinkButton::SetNativeCommandLinkTest(native ? &Yes : &No)) {}
    ~ScopedCommandLinkMode() { CCGCommandLinkButton::SetNativeCommandLinkTest(m_previous); }

private:
    static bool Yes() { return true; }
    static bool No() { return false; }
    CCGCommandLinkButton::NativeCommandLinkTest m_previous;
};

} // namespace

// The arrow is symmetric about row 13: the shaft's sides lie on rows 11 and 15, the head's corners
// on rows 7 and 19, and the tip at column 24. The points just outside pin the size, since an arrow
// one pixel larger would colour some of them.
TEST(CommandLinkDrawing, ArrowIsGreenWithWhiteOutlineAtTheItemCorner) {
    struct Probe {
        int dx, dy;
        QRgb colour;
    };
    const QRgb fill = CCGCommandLinkButton::kArrowFill;
    const QRgb edge = CCGCommandLinkButton::kArrowOutline;
    const Probe probes[] = {
        // inside the shaft and the head
        {12, 13, fill},
        {20, 13, fill},
        {17, 9, fill},
        {17, 17, fill},
        {20, 11, fill},
        // on the outline: shaft ends and sides, head corners, the slanted sides, the tip
        {8, 13, edge},
        {12, 11, edge},
        {12, 15, edge},
        {16, 7, edge},
        {16, 9, edge},
        {16, 19, edge},
        {20, 10, edge},
        {20, 16, edge},
        {24, 13, edge},
        // just outside
        {7, 13, kFace},
        {12, 10, kFace},
        {12, 16, kFace},
        {25, 13, kFace},
        {20, 8, kFace},
        {16, 20, kFace},
        {15, 7, kFace},
        {16, 6, kFace},
    };
    // Offsets count from the item's corner, wherever the item sits on the device.
    for (const QPoint origin : {QPoint(0, 0), QPoint(7, 4)}) {
        // The canvas is larger than the item needs at either origin: at (7, 4) the 200×60 item
        // ends at column 206 and row 63.
        const QImage image =
            Paint(MakeItem(QRect(origin, QSize(200, 60)), "Title", "Note"), QSize(220, 70));
        for (const Probe& probe : probes) {
            // Names the failing point by its offset, as the absolute pixel differs between the two
            // origins.
            SCOPED_TRACE(testing::Message() << "origin " << origin.x() << "," << origin.y()
                                            << " offset " << probe.dx << "," << probe.dy);
            EXPECT_EQ(image.pixel(origin + QPoint(probe.dx, probe.dy)), probe.colour);
        }
    }
}

// The last case has both flags set and expects the pressed colour, so pressed wins over hot.
TEST(CommandLinkDrawing, OutlineIsBluePressedGreyHotAndAbsentOtherwise) {
    struct Case {
        bool pressed, hot;
        QRgb border;
    };
    const Case cases[] = {
        {false, false, kFace},
        {false, true, CCGCommandLinkButton::kHotOutline},
        {true, false, CCGCommandLinkButton::kPressedOutline},
        {true, true, CCGCommandLinkButton::kPressedOutline},
    };
    // R and B are one past the last pixel, so the outline's far edges are column 184 and row 52,
    // the values QRect gives as right() and bottom().
    const QRect rect(5, 3, 180, 50); // L 5, T 3, R 185, B 53
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " hot " << c.hot);
        murivo::CommandLinkItem item = MakeItem(rect, "Title", "Note");
        item.pressed = c.pressed;
        item.hot = c.hot;
        const QImage image = Paint(item, QSize(200, 60));
        // Tests the four corners and one point on each side, so a side that stops one pixel short
        // of its corner is noticed.
        for (const QPoint p : {QPoint(5, 3), QPoint(184, 3), QPoint(184, 52), QPoint(5, 52),
                               QPoint(90, 3), QPoint(90, 52), QPoint(5, 30), QPoint(184, 30)})
            EXPECT_EQ(image.pixel(p), c.border) << p.x() << "," << p.y();
        // One pixel wide, and nothing painted outside the item.
        for (const QPoint p : {QPoint(6, 4), QPoint(183, 51), QPoint(90, 4), QPoint(6, 30)})
            EXPECT_EQ(image.pixel(p), kFace) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(4, 3), QPoint(185, 30), QPoint(90, 2), QPoint(90, 53)})
            EXPECT_EQ(image.pixel(p), kCanvas) << p.x() << "," << p.y();
    }
}

// The frame is a dotted line made by inverting every second pixel. Every pixel on its path is
// compared, the gaps between the dots as well.
TEST(CommandLinkDrawing, FocusRectangleOnlyWhenFocusedAndNotSuppressed) {
    struct Case {
        bool focused, noFocusRect, drawn;
    };
    const Case cases[] = {
        {false, false, false}, {false, true, false}, {true, true, false}, {true, false, true}};
    const QRect rect(0, 0, 160, 48); // the frame runs over x 3..156, y 3..44
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "focused " << c.focused << " noFocusRect " << c.noFocusRect);
        murivo::CommandLinkItem item = MakeItem(rect, "Go", "On");
        item.focused = c.focused;
        item.noFocusRect = c.noFocusRect;
        const QImage image = Paint(item, rect.size());
        int inverted = 0;
        int checked = 0;
        auto check = [&](int x, int y) {
            // The dots fall where x + y is even: (3, 3) has the sum 6 and is inverted, (4, 3) has
            // 7 and keeps the face colour.
            const bool dot = (x + y) % 2 == 0;
            const QRgb expected = c.drawn && dot ? kFaceInverted : kFace;
            EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
            inverted += image.pixel(x, y) == kFaceInverted;
            ++checked;
        };
        for (int x = 3; x <= 156; ++x) {
            check(x, 3);
            check(x, 44);
        }
        // Rows 3 and 44 are left out because the loop above has checked the corners already;
        // checking them twice would upset the count.
        for (int y = 4; y < 44; ++y) {
            check(3, y);
            check(156, y);
        }
        // The two rows have 154 pixels each and the two columns 40 each, 388 in all. Half of them,
        // 194, are dots: 77 in each row and 20 in each column.
        EXPECT_EQ(inverted, c.drawn ? checked / 2 : 0);
        // Just inside and just outside the frame stay untouched.
        for (const QPoint p : {QPoint(2, 2), QPoint(4, 4), QPoint(157, 45), QPoint(155, 43)})
            EXPECT_EQ(image.pixel(p), kFace) << p.x() << "," << p.y();
    }
}

// The title is long enough to wrap and the note too long for the space left, so one item shows
// where the note begins and where it ends. The layout is checked first, then the painted ink
// against it.
TEST(CommandLinkDrawing, NoteStartsFiveBelowTheWrappedTitleAndIsCutAtTheMargin) {
    // R 160, B 90: the text boxes are x 30..154, the margin at y 85.
    const QRect rect(0, 0, 160, 90);
    const QString title = "Alpha Beta Gamma Delta Epsilon";
    const QString note = "one two three four five six seven eight nine ten eleven twelve "
                         "thirteen fourteen fifteen sixteen seventeen eighteen";
    const murivo::CommandLinkItem item = MakeItem(rect, title, note);
    const murivo::CommandLinkLayout layout = LayoutOf(item);
    QFont bold = TestFont();
    bold.setBold(true);
    // The title is drawn in bold, so its line height comes from the bold font and the note's from
    // the plain one.
    const int titleLine = QFontMetrics(bold).height();
    const int noteLine = QFontMetrics(TestFont()).height();

    EXPECT_EQ(layout.titleBox.topLeft(), QPoint(30, 5));
    EXPECT_LE(layout.titleBox.right(), 154);
    // A title on one line would make the later check of the second line pointless, so the test
    // stops here if the font's metrics do not force a wrap.
    ASSERT_GE(layout.titleBox.height(), 2 * titleLine) << "the title must wrap for this test";
    // This is the first row below the title box; QRect::bottom() would give the row before it. All
    // later regions are split at this row.
    const int titleBottom = layout.titleBox.y() + layout.titleBox.height();
    EXPECT_EQ(layout.noteBox, QRect(QPoint(30, titleBottom + 5), QPoint(154, 84)));
    // Measures the note with the same width and wrapping but without the cut. If it fitted, its
    // ink would end early and the check at the bottom margin would prove nothing.
    ASSERT_GT(QFontMetrics(TestFont()).boundingRect(layout.noteBox, kTextFlags, note).height(),
              layout.noteBox.height())
        << "the note must need more room than its box for this test";

    const QImage image = Paint(item, rect.size());
    // The region starts at column 26, past the arrow's tip at 24, so no arrow pixel is taken for
    // text.
    const QRect textArea(QPoint(26, 0), QPoint(159, 89));
    const QRect titleInk =
        Bounds(image, QRect(QPoint(26, 0), QPoint(159, titleBottom - 1)), IsTextInk);
    EXPECT_GE(titleInk.left(), 30);
    EXPECT_GE(titleInk.top(), 5);
    // The first line takes the rows from 5 to 4 + titleLine, so ink at 5 + titleLine or lower
    // belongs to a later line.
    EXPECT_GE(titleInk.bottom(), 5 + titleLine) << "the second title line is drawn";
    EXPECT_TRUE(
        Bounds(image, QRect(QPoint(26, titleBottom), QPoint(159, titleBottom + 4)), IsTextInk)
            .isNull())
        << "the five rows under the title stay empty";
    const QRect noteInk =
        Bounds(image, QRect(QPoint(26, titleBottom), textArea.bottomRight()), IsTextInk);
    ASSERT_FALSE(noteInk.isNull());
    EXPECT_GE(noteInk.left(), 30);
    EXPECT_GE(noteInk.top(), titleBottom + 5);
    // Ink begins some rows below the box's top because of the space above the letters, but it must
    // lie within the first line.
    EXPECT_LT(noteInk.top(), titleBottom + 5 + noteLine);
    EXPECT_LE(noteInk.bottom(), 84) << "the note is cut at the bottom margin";
    // The last visible line may be cut or end above the margin, so its lowest ink is only required
    // to lie within one line height of row 84.
    EXPECT_GT(noteInk.bottom(), 84 - noteLine) << "the note runs down to the margin";
}

// Only the note is held to the bottom margin. The last row above it is 34, and the title runs on
// past it; the note would start five rows below the title, where no room is left.
TEST(CommandLinkDrawing, TallTitleReachesPastTheMarginAndLeavesNoNote) {
    const QRect rect(0, 0, 160, 40); // margin at y 35
    const murivo::CommandLinkItem item =
        MakeItem(rect, "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta", "Hidden note");
    const murivo::CommandLinkLayout layout = LayoutOf(item);
    EXPECT_GT(layout.titleBox.bottom(), 34);
    EXPECT_TRUE(layout.noteBox.isEmpty());
    const QImage image = Paint(item, rect.size());
    // Looks only at rows 35 to 39, between the margin and the item's lower edge, where nothing but
    // the title can leave text ink.
    EXPECT_FALSE(Bounds(image, QRect(QPoint(26, 35), QPoint(159, 39)), IsTextInk).isNull())
        << "the title is not cut at the margin";
}

// Title and note are the same word, so a difference in ink width can only come from the font.
TEST(CommandLinkDrawing, TitleIsBoldFromTheControlFontAndNoteKeepsTheContextFont) {
    const QRect rect(0, 0, 300, 70);
    auto inkWidths = [&](const murivo::CommandLinkItem& item) {
        const QImage image = Paint(item, rect.size());
        const murivo::CommandLinkLayout layout = LayoutOf(item);
        // The layout comes from the same item that was painted, so the split between title and
        // note also fits when the item has no font and the title is not bold.
        const int titleBottom = layout.titleBox.y() + layout.titleBox.height();
        const QRect title =
            Bounds(image, QRect(QPoint(26, 0), QPoint(299, titleBottom - 1)), IsTextInk);
        const QRect note =
            Bounds(image, QRect(QPoint(26, titleBottom), QPoint(299, 69)), IsTextInk);
        return std::make_pair(title.width(), note.width());
    };
    const auto [boldTitle, plainNote] = inkWidths(MakeItem(rect, "Wallpaper", "Wallpaper"));
    // Bold must be clearly wider; the three pixels keep a small difference in edge smoothing from
    // passing as bold.
    EXPECT_GT(boldTitle, plainNote + 3);
    // A control without a font: the title keeps the painter's font, not bold.
    murivo::CommandLinkItem fontless = MakeItem(rect, "Wallpaper", "Wallpaper");
    // The item then has no font to make bold, and the title is drawn with the one Paint selected
    // in the painter, as the note is.
    fontless.font.reset();
    const auto [plainTitle, note] = inkWidths(fontless);
    EXPECT_EQ(plainTitle, note);
}

// Disabled text is drawn twice, first in the light colour one pixel right and down, then in the
// dark colour at its normal place.
TEST(CommandLinkDrawing, DisabledTextIsHighlightShiftedOneThenShadow) {
    const QRect rect(0, 0, 200, 60);
    const QRect textArea(QPoint(26, 0), QPoint(199, 59));
    murivo::CommandLinkItem item = MakeItem(rect, "Title", "Note text");

    const QImage enabled = Paint(item, rect.size());
    EXPECT_FALSE(Bounds(enabled, textArea, IsTextInk).isNull());
    // Enabled text leaves nothing lighter than the face, so light pixels in the disabled image
    // must come from the highlight.
    EXPECT_TRUE(Bounds(enabled, textArea, IsLightInk).isNull());

    item.disabled = true;
    const QImage disabled = Paint(item, rect.size());
    EXPECT_TRUE(Bounds(disabled, textArea, IsTextInk).isNull()) << "no button-text colour";
    const QRect shadow = Bounds(disabled, textArea, IsDarkInk);
    const QRect highlight = Bounds(disabled, textArea, IsLightInk);
    ASSERT_FALSE(shadow.isNull());
    ASSERT_FALSE(highlight.isNull());
    // Right and bottom edges are compared because the shadow is painted last and covers much of
    // the highlight; only there does the highlight stick out by its one pixel.
    EXPECT_EQ(highlight.right(), shadow.right() + 1);
    EXPECT_EQ(highlight.bottom(), shadow.bottom() + 1);
    EXPECT_TRUE(Bounds(disabled, textArea, [](QRgb c) { return c == kDark; }).isValid())
        << "the shadow pass uses the shadow colour itself";
}

TEST(CommandLinkMode, DecidedOnceWhenTheButtonIsMade) {
#ifdef Q_OS_LINUX
    EXPECT_FALSE(murivo::PlatformHasNativeCommandLink());
    EXPECT_TRUE(CCGCommandLinkButton().IsOwnerDrawn());
#endif
    // Without a replacement PlatformHasNativeCommandLink decides.
    EXPECT_EQ(CCGCommandLinkButton().IsOwnerDrawn(), !murivo::PlatformHasNativeCommandLink());
    // The optionals let each button be constructed inside a scope and outlive it. They are built
    // in place, since a QObject cannot be copied or moved.
    std::optional<CCGCommandLinkButton> native;
    std::optional<CCGCommandLinkButton> ownerDrawn;
    {
        ScopedCommandLinkMode mode(true);
        native.emplace();
    }
    {
        ScopedCommandLinkMode mode(false);
        ownerDrawn.emplace();
    }
    // Both scopes have ended and the previous test is active again, so these answers must come
    // from what each button stored when it was made.
    EXPECT_FALSE(native->IsOwnerDrawn());
    EXPECT_TRUE(ownerDrawn->IsOwnerDrawn());
}

TEST(CommandLinkButtonWidget, OnlyTheOwnerDrawnModePaintsTheLook) {
    for (const bool nativeMode : {false, true}) {
        SCOPED_TRACE(nativeMode ? "native" : "owner-drawn");
        ScopedCommandLinkMode mode(nativeMode);
        // Must come after the mode is set, or the button would be made in whatever mode the
        // platform gives.
        CCGCommandLinkButton button("다음 배경");
        button.setPalette(TestPalette());
        button.setFont(TestFont());
        button.resize(240, 64);
        EXPECT_TRUE(button.SetNote("다음 윈도우 배경으로 변경"));
        // grab() renders the button without showing it. The points probed next are ones
        // ArrowIsGreenWithWhiteOutlineAtTheItemCorner found in the arrow and on its outline.
        const QImage image = button.grab().toImage();
        const bool arrow = image.pixel(12, 13) == CCGCommandLinkButton::kArrowFill &&
                           image.pixel(20, 13) == CCGCommandLinkButton::kArrowFill &&
                           image.pixel(8, 13) == CCGCommandLinkButton::kArrowOutline;
        EXPECT_EQ(arrow, !nativeMode);
        if (nativeMode) {
            // The platform's control keeps the note.
            EXPECT_EQ(button.description(), "다음 윈도우 배경으로 변경");
        } else {
            EXPECT_EQ(image.pixel(0, 0), kFace) << "no outline while not hot";
            EXPECT_TRUE(button.description().isEmpty());
        }
    }
}

TEST(CommandLinkButtonWidget, SetNoteRepaintsBeforeReturning) {
    ScopedCommandLinkMode mode(false);
    QWidget window;
    window.resize(260, 80);
    // The child is declared after its parent so that it is destroyed first and leaves the parent's
    // list. In the other order the window would delete an object that lives on the stack.
    CCGCommandLinkButton button("다음 배경", &window);
    button.setGeometry(10, 8, 240, 64);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets paint events from showing the window finish before counting begins.
    QApplication::processEvents();

    // Counts the paint events and returns false, so that the button still receives them.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    button.installEventFilter(&counter);
    EXPECT_TRUE(button.SetNote("이전 윈도우 배경으로 변경"));
    // No event loop runs between SetNote and this line. A repaint that was only scheduled would
    // still be waiting and the count would be 0.
    EXPECT_GE(counter.paints, 1);
    button.removeEventFilter(&counter);
}

// The size counts UTF-16 units with the terminator. Twelve characters need 13: with 12 the call
// fails and writes 13 back; with 20 it succeeds and leaves 20. A note that was never set acts like
// an empty one and needs 1.
TEST(CommandLinkNote, BufferProtocolInBothModes) {
    const QString twelve = "가나다라마바사아자차카타";
    // The cases below rely on one unit for each syllable, so a wrongly decoded source file stops
    // the test here.
    ASSERT_EQ(twelve.size(), 12);
    struct Case {
        std::optional<QString> note; // none: never set
        std::uint32_t size;
        bool ok;
        std::uint32_t sizeAfter;
    };
    const Case cases[] = {
        {std::nullopt, 0, false, 1}, {std::nullopt, 1, true, 1}, {twelve, 12, false, 13},
        {twelve, 13, true, 13},      {twelve, 20, true, 20},     {QString(), 0, false, 1},
    };
    for (const bool nativeMode : {false, true}) {
        ScopedCommandLinkMode mode(nativeMode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (nativeMode ? "native" : "owner-drawn") << " note "
                         << (c.note ? c.note->size() : -1) << " size " << c.size);
            CCGCommandLinkButton button;
            if (c.note) {
                EXPECT_TRUE(button.SetNote(*c.note));
            }
            const QString expected = c.note.value_or(QString());
            EXPECT_EQ(button.GetNoteLength(), expected.size());

            // A call with no size fails on its own error, so the next failure shows its own.
            EXPECT_FALSE(button.GetNote(nullptr, nullptr));
            EXPECT_EQ(CCGCommandLinkButton::LastError(),
                      CCGCommandLinkButton::kErrorInvalidParameter);

            // The marker character shows which places were written. The array holds 32 units, more
            // than the largest size passed in.
            char16_t buffer[32];
            std::fill(std::begin(buffer), std::end(buffer), u'#');
            // A copy, because GetNote writes the needed size back through the pointer.
            std::uint32_t size = c.size;
            EXPECT_EQ(button.GetNote(buffer, &size), c.ok);
            EXPECT_EQ(size, c.sizeAfter);
            if (c.ok) {
                EXPECT_EQ(QString::fromUtf16(buffer), expected);
                // The terminator of the twelve-character note is at index 12, so index 13 must
                // still hold the marker; for an empty note it is index 1.
                EXPECT_EQ(buffer[expected.size() + 1], u'#') << "nothing past the terminator";
            } else {
                EXPECT_EQ(CCGCommandLinkButton::LastError(),
                          CCGCommandLinkButton::kErrorInsufficientBuffer);
                // The system's control, where there is one, answers for itself and fills what
                // fits.
                if (!button.NativeControl()) {
                    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](char16_t ch) {
                        return ch == u'#';
                    })) << "the buffer is untouched";
                }
            }
        }
    }
}

// Calls the handlers directly, without pointer or timer, and checks both flags after each call.
// Moving starts tracking but does not make the button hot, hovering does, and leaving clears both.
// One button runs through all the steps, so each expected state depends on the steps before it.
TEST(CommandLinkHover, HandlerTable) {
    struct Step {
        void (CCGCommandLinkButton::*handler)();
        bool tracking, hot;
    };
    using B = CCGCommandLinkButton;
    const std::vector<Step> ownerDrawn = {
        {&B::OnMouseMove, true, false},   {&B::OnMouseMove, true, false},
        {&B::OnMouseHover, true, true},   {&B::OnMouseHover, true, true},
        {&B::OnMouseMove, true, true},    {&B::OnMouseLeave, false, false},
        {&B::OnMouseMove, true, false},   {&B::OnMouseLeave, false, false},
        {&B::OnMouseLeave, false, false},
    };
    // In native mode the handlers leave both flags alone, as the platform's control does its own
    // hover drawing.
    const std::vector<Step> native = {
        {&B::OnMouseMove, false, false},
        {&B::OnMouseLeave, false, false},
        {&B::OnMouseMove, false, false},
    };
    for (const bool nativeMode : {false, true}) {
        ScopedCommandLinkMode mode(nativeMode);
        CCGCommandLinkButton button;
        const auto& steps = nativeMode ? native : ownerDrawn;
        for (size_t i = 0; i < steps.size(); ++i) {
            (button.*steps[i].handler)();
            EXPECT_EQ(button.IsTracking(), steps[i].tracking)
                << (nativeMode ? "native" : "owner-drawn") << " step " << i;
            EXPECT_EQ(button.IsHot(), steps[i].hot)
                << (nativeMode ? "native" : "owner-drawn") << " step " << i;
        }
    }
}

TEST(CommandLinkHover, PointerRestingOnTheButtonShowsTheGreyOutline) {
    for (const bool nativeMode : {false, true}) {
        SCOPED_TRACE(nativeMode ? "native" : "owner-drawn");
        ScopedCommandLinkMode mode(nativeMode);
        QWidget window;
        window.resize(300, 120);
        CCGCommandLinkButton button("다음 배경", &window);
        button.setPalette(TestPalette());
        button.setGeometry(20, 20, 240, 64);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The handle exists only once the window is shown. Events sent to it pass through Qt's own
        // dispatch, which finds the button under the point and tells it when the pointer leaves.
        QWindow* handle = window.windowHandle();

        // The button covers columns 20 to 259 and rows 20 to 83, so this is its point (120, 30).
        QTest::mouseMove(handle, QPoint(140, 50));
        if (nativeMode) {
            EXPECT_FALSE(button.IsTracking());
            EXPECT_FALSE(button.IsHot());
            QTest::mouseMove(handle, QPoint(5, 5));
            continue;
        }
        EXPECT_TRUE(button.IsTracking());
        // Tracking starts with the move, but hot comes only after the pointer has rested, so the
        // test runs the event loop until then, for at most two seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button.IsHot(); }, 2000));
        EXPECT_EQ(button.grab().toImage().pixel(0, 0), CCGCommandLinkButton::kHotOutline);

        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(140, 50));
        ASSERT_TRUE(button.isDown());
        // The last pixel of the 240×64 button, its lower right corner. The button is still hot
        // here, so the blue also shows that pressed wins in a real widget.
        EXPECT_EQ(button.grab().toImage().pixel(239, 63), CCGCommandLinkButton::kPressedOutline);
        // Must come before the pointer moves away, as Qt sends moves to the pressed widget until
        // the button is released.
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(140, 50));

        QTest::mouseMove(handle, QPoint(5, 5));
        EXPECT_FALSE(button.IsTracking());
        EXPECT_FALSE(button.IsHot());
        EXPECT_EQ(button.grab().toImage().pixel(0, 0), kFace);
    }
}

TEST(CommandLinkFocus, RectangleAppearsOnceTheKeyboardMovesTheFocus) {
    ScopedCommandLinkMode mode(false);
    QWidget window;
    window.resize(260, 150);
    CCGCommandLinkButton first("다음 배경", &window);
    CCGCommandLinkButton second("이전 배경", &window);
    // With a known face colour the inverted dot can be compared exactly.
    for (CCGCommandLinkButton* button : {&first, &second})
        button->setPalette(TestPalette());
    first.setGeometry(10, 8, 240, 64);
    second.setGeometry(10, 78, 240, 64);
    window.show();
    window.activateWindow();
    // A widget has the focus only while its window is active, so the focus checks would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first.setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(first.hasFocus());

    // Pixel (3, 3) is the frame's upper left corner and always a dot, since 3 + 3 is even.
    auto focusDot = [](CCGCommandLinkButton& button) {
        return button.grab().toImage().pixel(3, 3) == kFaceInverted;
    };
    EXPECT_TRUE(first.NoFocusRect());
    EXPECT_FALSE(focusDot(first)) << "focused, but the window was only used with the mouse";

    // Tab does two things here: it moves the focus to the second button, and it marks the window
    // as used with the keyboard, which lets the rectangle appear.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(second.hasFocus());
    EXPECT_FALSE(second.NoFocusRect());
    EXPECT_TRUE(focusDot(second));
    EXPECT_FALSE(focusDot(first)) << "not focused";

    // Once shown, the cue stays for mouse use too.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 40));
    ASSERT_TRUE(first.hasFocus());
    EXPECT_TRUE(focusDot(first));
}
