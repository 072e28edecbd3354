#include "ui/CGCommandLinkButton.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <vector>

#include "ui/AccessibleControls.h"

namespace {

CCGCommandLinkButton::NativeCommandLinkTest g_nativeCommandLinkTest =
    &murivo::PlatformHasNativeCommandLink;

thread_local std::uint32_t t_lastError = 0;

std::u16string Utf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Both texts are drawn the same way: one pass in the button text colour, or, disabled, an
// embossed pair: highlight one pixel right and down first, then shadow in place.
void DrawButtonText(QPainter& painter, const murivo::CommandLinkItem& item, const QRect& box,
                    const QString& text) {
    const QPalette& palette = item.palette;
    if (!item.disabled) {
        painter.setPen(palette.color(QPalette::Normal, QPalette::ButtonText));
        painter.drawText(box, kTextFlags, text);
        return;
    }
    painter.setPen(palette.color(QPalette::Normal, QPalette::Light));
    painter.drawText(box.translated(1, 1), kTextFlags, text);
    painter.setPen(palette.color(QPalette::Normal, QPalette::Dark));
    painter.drawText(box, kTextFlags, text);
}

// The dotted keyboard-focus frame: every other pixel of a one-pixel border inverted, each pixel
// once.
void DrawFocusFrame(QPainter& painter, const QRect& frame, const QPoint& origin) {
    std::vector<QPoint> points;
    auto add = [&](int x, int y) {
        if (((x - origin.x()) + (y - origin.y())) % 2 == 0)
            points.emplace_back(x, y);
    };
    for (int x = frame.left(); x <= frame.right(); ++x) {
        add(x, frame.top());
        if (frame.bottom() > frame.top())
            add(x, frame.bottom());
    }
    for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
        add(frame.left(), y);
        if (frame.right() > frame.left())
            add(frame.right(), y);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QFont TitleFont(const QPainter& painter, const murivo::CommandLinkItem& item) {
    if (!item.font)
        return painter.font();
    QFont bold = *item.font;
    bold.setWeight(QFont::Bold);
    return bold;
}

} // namespace

CCGCommandLinkButton::NativeCommandLinkTest
CCGCommandLinkButton::SetNativeCommandLinkTest(NativeCommandLinkTest test) {
    NativeCommandLinkTest previous = g_nativeCommandLinkTest;
    g_nativeCommandLinkTest = test ? test : &murivo::PlatformHasNativeCommandLink;
    return previous;
}

CCGCommandLinkButton::CCGCommandLinkButton(QWidget* parent) : QCommandLinkButton(parent) {
    Init();
}

CCGCommandLinkButton::CCGCommandLinkButton(const QString& title, QWidget* parent)
    : QCommandLinkButton(title, parent) {
    Init();
}

CCGCommandLinkButton::~CCGCommandLinkButton() = default;

void CCGCommandLinkButton::Init() {
    m_bOwnerDrawn = !g_nativeCommandLinkTest();
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(1);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CCGCommandLinkButton::OnMouseHover);
    // Moves without a pressed button are what start the hover tracking.
    if (m_bOwnerDrawn)
        setMouseTracking(true);
}

bool CCGCommandLinkButton::SetNote(const QString& note) {
    // What a screen reader reads after the title.
    murivo::SetAccessibleTexts(*this, QString(), note);
    if (!m_bOwnerDrawn) {
        // Qt keeps a copy too: it is what a control made anew gets.
        setDescription(note);
        if (murivo::INativeCommandLink* control = EnsureNativeControl())
            control->SetNote(Utf16(note));
        return true;
    }
    m_note = note;
    repaint();
    return true;
}

int CCGCommandLinkButton::GetNoteLength() const {
    // The note messages go to the system's control, made on first need like the window of a
    // control that answers them.
    if (murivo::INativeCommandLink* control =
            const_cast<CCGCommandLinkButton*>(this)->EnsureNativeControl())
        return control->GetNoteLength();
    return static_cast<int>(m_bOwnerDrawn ? m_note.size() : description().size());
}

bool CCGCommandLinkButton::GetNote(char16_t* buffer, std::uint32_t* size) const {
    if (murivo::INativeCommandLink* control =
            const_cast<CCGCommandLinkButton*>(this)->EnsureNativeControl()) {
        std::uint32_t error = 0;
        const bool ok = control->GetNote(buffer, size, &error);
        if (!ok)
            t_lastError = error;
        return ok;
    }
    if (!size) {
        t_lastError = kErrorInvalidParameter;
        return false;
    }
    const QString note = m_bOwnerDrawn ? m_note : description();
    const auto needed = static_cast<std::uint32_t>(note.size()) + 1;
    if (*size < needed) {
        *size = needed;
        t_lastError = kErrorInsufficientBuffer;
        return false;
    }
    if (!buffer) {
        t_lastError = kErrorInvalidParameter;
        return false;
    }
    for (qsizetype i = 0; i < note.size(); ++i)
        buffer[i] = note[i].unicode();
    buffer[note.size()] = u'\0';
    return true;
}

std::uint32_t CCGCommandLinkButton::LastError() {
    return t_lastError;
}

bool CCGCommandLinkButton::NoFocusRect() const {
    return !window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

murivo::CommandLinkLayout CCGCommandLinkButton::Layout(const QPainter& painter,
                                                       const murivo::CommandLinkItem& item) {
    const QRect& r = item.rect;
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    // Boxes as the corners (left, top) and (right, bottom), right and bottom exclusive.
    auto box = [](int left, int top, int boxRight, int boxBottom) {
        return QRect(QPoint(left, top), QPoint(boxRight - 1, boxBottom - 1));
    };
    const QRect textBox = box(r.x() + 30, r.y() + 5, right - 5, bottom - 5);
    const QFontMetrics metrics(TitleFont(painter, item), painter.device());
    murivo::CommandLinkLayout layout;
    layout.titleBox = metrics.boundingRect(textBox, kTextFlags, item.title);
    layout.titleBox.moveTopLeft(textBox.topLeft());
    const int titleBottom = layout.titleBox.y() + layout.titleBox.height();
    layout.noteBox = box(textBox.x(), titleBottom + 5, right - 5, bottom - 5);
    return layout;
}

void CCGCommandLinkButton::DrawItem(QPainter& painter, const murivo::CommandLinkItem& item) {
    const QRect& r = item.rect;
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(r, item.palette.color(QPalette::Normal, QPalette::Button));

    // Pressed wins over hot; a button that is neither has no outline at all.
    if (item.pressed || item.hot) {
        painter.setPen(QPen(QColor(item.pressed ? kPressedOutline : kHotOutline), 1));
        painter.setBrush(Qt::NoBrush);
        const QPoint frame[] = {{left, top},
                                {right - 1, top},
                                {right - 1, bottom - 1},
                                {left, bottom - 1},
                                {left, top}};
        painter.drawPolyline(frame, 5);
    }

    // The arrow's corners count from the item's own corner, not from the 5-pixel margin.
    painter.setPen(QPen(QColor(kArrowOutline), 1));
    painter.setBrush(QColor(kArrowFill));
    const QPoint arrow[] = {{left + 8, top + 11},  {left + 16, top + 11}, {left + 16, top + 7},
                            {left + 24, top + 13}, {left + 16, top + 19}, {left + 16, top + 15},
                            {left + 8, top + 15}};
    painter.drawPolygon(arrow, 7);
    painter.setBrush(Qt::NoBrush);

    const murivo::CommandLinkLayout layout = Layout(painter, item);
    const QFont contextFont = painter.font();
    painter.setFont(TitleFont(painter, item));
    DrawButtonText(painter, item, layout.titleBox, item.title);
    painter.setFont(contextFont);
    // The note box clips the note; a title tall enough to leave no room shows no note.
    if (!layout.noteBox.isEmpty())
        DrawButtonText(painter, item, layout.noteBox, item.note);

    if (item.focused && !item.noFocusRect)
        DrawFocusFrame(painter, QRect(QPoint(left + 3, top + 3), QPoint(right - 4, bottom - 4)),
                       r.topLeft());
    painter.restore();
}

murivo::CommandLinkItem CCGCommandLinkButton::ItemState() const {
    murivo::CommandLinkItem item;
    item.rect = rect();
    item.pressed = isDown();
    item.disabled = !isEnabled();
    item.focused = hasFocus();
    item.noFocusRect = NoFocusRect();
    item.hot = m_bHot;
    item.title = text();
    item.note = m_note;
    item.font = font();
    item.palette = palette();
    return item;
}

void CCGCommandLinkButton::paintEvent(QPaintEvent* event) {
    if (m_nativeControl) {
        // The control paints itself; a new title is what most repaint requests here bring.
        if (m_nativeTitle != text()) {
            m_nativeTitle = text();
            m_nativeControl->SetTitle(Utf16(m_nativeTitle));
        }
        return;
    }
    if (!m_bOwnerDrawn) {
        QCommandLinkButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    DrawItem(painter, ItemState());
}

bool CCGCommandLinkButton::RequestTracking() {
    m_hoverTimer.start();
    return true;
}

void CCGCommandLinkButton::OnMouseMove() {
    if (m_bOwnerDrawn && !m_bTracking)
        m_bTracking = RequestTracking();
}

void CCGCommandLinkButton::OnMouseHover() {
    if (!m_bHot) {
        update();
        m_bHot = true;
    }
}

void CCGCommandLinkButton::OnMouseLeave() {
    if (!m_bOwnerDrawn)
        return;
    m_bTracking = false;
    m_hoverTimer.stop();
    update();
    if (m_bHot) {
        update();
        m_bHot = false;
    }
}

void CCGCommandLinkButton::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove();
    QCommandLinkButton::mouseMoveEvent(event);
}

void CCGCommandLinkButton::enterEvent(QEnterEvent* event) {
    // The pointer entering is a move over the button as well.
    OnMouseMove();
    QCommandLinkButton::enterEvent(event);
}

void CCGCommandLinkButton::leaveEvent(QEvent* event) {
    // Leave notices come only while a tracking request is in force.
    if (m_bTracking)
        OnMouseLeave();
    QCommandLinkButton::leaveEvent(event);
}

std::uintptr_t CCGCommandLinkButton::NativeControl() {
    murivo::INativeCommandLink* control = EnsureNativeControl();
    return control ? control->Handle() : 0;
}

murivo::INativeCommandLink* CCGCommandLinkButton::EnsureNativeControl() {
    if (m_bOwnerDrawn || m_bNoNativeControl || m_bMakingNativeControl)
        return m_nativeControl.get();
    if (m_nativeControl && m_nativeControl->Handle())
        return m_nativeControl.get();
    // Also when the widget's window was made anew and took the old control with it.
    m_bMakingNativeControl = true;
    m_nativeControl.reset();
    murivo::INativeCommandLink::Events events;
    events.clicked = [this] { click(); };
    events.focused = [this] {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    };
    m_nativeControl = murivo::CreateNativeCommandLink(
        [this] {
            // The control is a child of this widget's own window.
            setAttribute(Qt::WA_NativeWindow);
            return static_cast<std::uintptr_t>(winId());
        },
        std::move(events));
    m_bMakingNativeControl = false;
    if (!m_nativeControl) {
        m_bNoNativeControl = true;
        return nullptr;
    }
    m_nativeTitle = text();
    m_nativeControl->SetTitle(Utf16(m_nativeTitle));
    m_nativeControl->SetNote(Utf16(description()));
    SyncNativeControl();
    if (hasFocus())
        m_nativeControl->TakeFocus();
    return m_nativeControl.get();
}

void CCGCommandLinkButton::SyncNativeControl() {
    if (!m_nativeControl)
        return;
    m_nativeControl->FillHost();
    m_nativeControl->SetFont(Utf16(font().family()), QFontInfo(font()).pixelSize());
    m_nativeControl->SetEnabled(isEnabled());
}

bool CCGCommandLinkButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
        EnsureNativeControl();
        break;
    default:
        break;
    }
    return QCommandLinkButton::event(event);
}

void CCGCommandLinkButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        SyncNativeControl();
    QCommandLinkButton::changeEvent(event);
}

void CCGCommandLinkButton::resizeEvent(QResizeEvent* event) {
    if (m_nativeControl)
        m_nativeControl->FillHost();
    QCommandLinkButton::resizeEvent(event);
}

void CCGCommandLinkButton::focusInEvent(QFocusEvent* event) {
    QCommandLinkButton::focusInEvent(event);
    // Keys then reach the control first: it draws its focus look and takes Space itself.
    if (m_nativeControl)
        m_nativeControl->TakeFocus();
}

void CCGCommandLinkButton::focusOutEvent(QFocusEvent* event) {
    if (m_nativeControl)
        m_nativeControl->ReleaseFocus(static_cast<std::uintptr_t>(window()->winId()));
    QCommandLinkButton::focusOutEvent(event);
}

bool CCGCommandLinkButton::nativeEvent(const QByteArray& eventType, void* message,
                                       qintptr* result) {
    std::intptr_t answer = 0;
    if (m_nativeControl && eventType == "windows_generic_MSG" &&
        m_nativeControl->HostMessage(message, &answer)) {
        *result = answer;
        return true;
    }
    return QCommandLinkButton::nativeEvent(eventType, message, result);
}
