#include "ui/WallNaviDlg.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <algorithm>

#include "platform/qt/WindowFrame.h"
#include "rotation/WallPaper.h"
#include "text/TranslatedText.h"
#include "ui/DialogUnits.h"

namespace {

// The dialog template IDD_WALLNAVI_DIALOG (135), in dialog units.
constexpr QPoint kDialogPosition(0, 0);
constexpr QSize kDialogSize(167, 84);
constexpr QRect kNextRect(16, 6, 126, 34);
constexpr QRect kPrevRect(16, 44, 126, 34);

} // namespace

CWallNaviDlg::CWallNaviDlg() : QDialog(nullptr), m_btnNext(this), m_btnPrev(this) {
    connect(&m_btnNext, &QPushButton::clicked, this, &CWallNaviDlg::OnBnClickedNext);
    connect(&m_btnPrev, &QPushButton::clicked, this, &CWallNaviDlg::OnBnClickedPrev);
}

CWallNaviDlg::~CWallNaviDlg() = default;

bool CWallNaviDlg::Create(QWidget* owner) {
    if (m_bCreated)
        return false;
    m_bCreated = true;
    ApplyTemplate(owner);
    return OnInitDialog();
}

void CWallNaviDlg::ApplyTemplate(QWidget* owner) {
    // A captioned, fixed-size window with a system menu, close and minimise buttons.
    setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
    setModal(false);
    // Closing this window must never end a tray program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(murivo::Translated(murivo::TextId::kNaviTitle));
    const QFont font = murivo::DialogUnits::TemplateFont();
    setFont(font);
    const murivo::DialogUnits units(font);
    setFixedSize(units.X(kDialogSize.width()), units.Y(kDialogSize.height()));
    // The position of IDD_WALLNAVI_DIALOG counts from its owner's client area; the hidden frame has
    // no place on the screen, so it counts from the top-left corner of the work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().topLeft() +
             QPoint(units.X(kDialogPosition.x()), units.Y(kDialogPosition.y())));
    }

    auto place = [&units](CCGCommandLinkButton& button, const char* name, int id,
                          const QString& caption, const QRect& rect) {
        button.setObjectName(QLatin1String(name));
        button.setProperty("controlId", id);
        button.setText(caption);
        button.setGeometry(units.Rect(rect.x(), rect.y(), rect.width(), rect.height()));
    };
    place(m_btnNext, "IDC_BTN_NEXT", IDC_BTN_NEXT, murivo::Translated(murivo::TextId::kNaviNext),
          kNextRect);
    place(m_btnPrev, "IDC_BTN_PREV", IDC_BTN_PREV,
          murivo::Translated(murivo::TextId::kNaviPrevious), kPrevRect);
    setTabOrder(&m_btnNext, &m_btnPrev);
}

void CWallNaviDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_bPlaced)
        return;
    m_bPlaced = true;
    // The template's place is the frame's, and the frame's size is known only once the window
    // is made: a frame moved onto the corner beforehand sticks out by its border (on Windows
    // by the border Qt leaves out of its frame geometry).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = murivo::VisibleFrame(*this);
        const QPoint shift(std::max(0, area.left() - frame.left()),
                           std::max(0, area.top() - frame.top()));
        if (!shift.isNull())
            move(pos() + shift);
    }
}

bool CWallNaviDlg::OnInitDialog() {
    m_btnNext.SetNote(murivo::Translated(murivo::TextId::kNaviNextNote));
    m_btnPrev.SetNote(murivo::Translated(murivo::TextId::kNaviPreviousNote));
    // The first button takes the focus when the window is shown.
    m_btnNext.setFocus(Qt::OtherFocusReason);
    return true;
}

void CWallNaviDlg::OnBnClickedNext() {
    if (m_pWallPaper)
        m_pWallPaper->NextWallPaper();
}

void CWallNaviDlg::OnBnClickedPrev() {
    if (m_pWallPaper)
        m_pWallPaper->PrevWallPaper();
}
