#pragma once

#include <QCommandLinkButton>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/CommandLinkSupport.h"
#include "platform/INativeCommandLink.h"

namespace murivo {

// Everything one paint of the owner-drawn look depends on. The rectangle is the item in the
// painter's coordinates; right and bottom (rect.x() + rect.width(), ...) are exclusive.
struct CommandLinkItem {
    QRect rect;
    bool pressed = false;
    bool disabled = false;
    bool focused = false;
    bool noFocusRect = false;
    bool hot = false;
    QString title;
    QString note;
    // The control's font; without one the title keeps the painter's current font, not bold.
    std::optional<QFont> font;
    // Face, text, highlight and shadow colours come from the Normal group of this palette.
    QPalette palette;
};

// Where the two texts go: the title box fitted to the wrapped title (it may reach past the
// bottom margin) and the note box below it, which clips the note.
struct CommandLinkLayout {
    QRect titleBox;
    QRect noteBox;
};

} // namespace murivo

// A push button with the command link look: green arrow, bold title, note below. Where
// PlatformHasNativeCommandLink() is true, a command link control draws it and keeps the note:
// the system's BS_COMMANDLINK button as a child window filling this widget where
// CreateNativeCommandLink makes one (INativeCommandLink), else Qt's QCommandLinkButton.
// Elsewhere the class draws the whole look itself, keeps the note and shows a grey outline while
// the pointer rests over it.
class CCGCommandLinkButton : public QCommandLinkButton {
    Q_OBJECT

public:
    // The one decision between the two modes, asked once by every constructor.
    using NativeCommandLinkTest = bool (*)();
    // Replaces the decision (tests); null restores PlatformHasNativeCommandLink. Returns the one in
    // force before.
    static NativeCommandLinkTest SetNativeCommandLinkTest(NativeCommandLinkTest test);

    static constexpr std::uint32_t kErrorInsufficientBuffer = 122;
    static constexpr std::uint32_t kErrorInvalidParameter = 87;
    static constexpr QRgb kPressedOutline = qRgb(162, 228, 245);
    static constexpr QRgb kHotOutline = qRgb(160, 160, 160);
    static constexpr QRgb kArrowFill = qRgb(0, 255, 0);
    static constexpr QRgb kArrowOutline = qRgb(255, 255, 255);

    explicit CCGCommandLinkButton(QWidget* parent = nullptr);
    CCGCommandLinkButton(const QString& title, QWidget* parent = nullptr);
    ~CCGCommandLinkButton() override;

    // Sets the note and repaints before returning. Always true.
    bool SetNote(const QString& note);
    // The note's length in UTF-16 units, without the terminator.
    int GetNoteLength() const;
    // Copies the note and its terminator into `buffer`, whose capacity in UTF-16 units is
    // `*size`. Too small: writes the needed size into `*size`, leaves the buffer alone, sets
    // LastError() to kErrorInsufficientBuffer and returns false. A null size, or a null buffer
    // that would have to hold the note, fails with kErrorInvalidParameter.
    bool GetNote(char16_t* buffer, std::uint32_t* size) const;
    // The error of the calling thread's last failed GetNote.
    static std::uint32_t LastError();

    bool IsOwnerDrawn() const { return m_bOwnerDrawn; }
    // The window handle of the system's control that draws the button; 0 when this class or
    // Qt draws it. Asking makes the control where it is due and not made yet.
    std::uintptr_t NativeControl();
    bool IsHot() const { return m_bHot; }
    bool IsTracking() const { return m_bTracking; }
    // True until the user moves the focus with the keyboard in this window: the focus
    // rectangle is a keyboard cue, hidden while the window is used with the mouse only.
    bool NoFocusRect() const;

    // The look of one item, on any painter. Uses only the arguments.
    static void DrawItem(QPainter& painter, const murivo::CommandLinkItem& item);
    static murivo::CommandLinkLayout Layout(const QPainter& painter,
                                            const murivo::CommandLinkItem& item);
    // What a paint of this button right now would draw.
    murivo::CommandLinkItem ItemState() const;

    // The pointer handlers behind the mouse events, public so their table can be driven.
    void OnMouseMove();
    void OnMouseHover();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void Init();
    // The system's control in native mode, made on first need (a note, a showing) and again
    // when the widget's own window is made anew; null where CreateNativeCommandLink
    // makes none (always on Linux).
    murivo::INativeCommandLink* EnsureNativeControl();
    // Hands title, font, state and size on to the system's control.
    void SyncNativeControl();
    // Asks for one hover notice after the pointer rests for a millisecond; the leave notice
    // comes with the widget's leave event. Returns whether tracking is now in force.
    bool RequestTracking();

    bool m_bHot = false;
    bool m_bTracking = false;
    bool m_bOwnerDrawn = true;
    QString m_note;
    QTimer m_hoverTimer;
    std::unique_ptr<murivo::INativeCommandLink> m_nativeControl;
    // The platform answered once that it has no control of its own.
    bool m_bNoNativeControl = false;
    bool m_bMakingNativeControl = false;
    QString m_nativeTitle;
};
