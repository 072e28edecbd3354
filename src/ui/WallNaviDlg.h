#pragma once

#include <QDialog>

#include "ui/CGCommandLinkButton.h"

class CWallPaper;

// The small modeless window with two command link buttons that step the frame's wallpaper list
// by hand. Made once and kept: closing it, by its close button or Esc, only hides it, so the
// next showing is the same window at its last place.
class CWallNaviDlg : public QDialog {
    Q_OBJECT

public:
    enum { IDD = 135, IDC_BTN_NEXT = 1013, IDC_BTN_PREV = 1014 };

    // Builds the object only; Create makes it a window.
    CWallNaviDlg();
    ~CWallNaviDlg() override;

    // Lays the window out for `owner` (may be null), hidden, and gives the buttons their notes.
    // False if it was created already.
    bool Create(QWidget* owner);

    // The list the buttons step; not owned, null until the owner sets it.
    CWallPaper* m_pWallPaper = nullptr;
    CCGCommandLinkButton m_btnNext;
    CCGCommandLinkButton m_btnPrev;

    void OnBnClickedNext();
    void OnBnClickedPrev();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the dialog template IDD (IDD_WALLNAVI_DIALOG, 135) gives the window: style, title, font,
    // size and the controls.
    void ApplyTemplate(QWidget* owner);
    bool OnInitDialog();

    bool m_bCreated = false;
    bool m_bPlaced = false;
};
