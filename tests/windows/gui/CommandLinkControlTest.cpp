// The system's BS_COMMANDLINK control behind CCGCommandLinkButton in native mode: made where the
// version test says so, fed with title, note, font and state, and its clicks and keys reaching
// the Qt side.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "ui/CGCommandLinkButton.h"

namespace {

class ScopedNativeMode {
public:
    ScopedNativeMode() : m_previous(CCGCommandLinkButton::SetNativeCommandLinkTest(&Yes)) {}
    ~ScopedNativeMode() { CCGCommandLinkButton::SetNativeCommandLinkTest(m_previous); }

private:
    static bool Yes() { return true; }
    CCGCommandLinkButton::NativeCommandLinkTest m_previous;
};

HWND ControlOf(CCGCommandLinkButton& button) {
    return reinterpret_cast<HWND>(button.NativeControl());
}

std::wstring WindowText(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring NoteOf(HWND hwnd) {
    wchar_t note[256] = {};
    DWORD size = 256;
    if (!SendMessageW(hwnd, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size),
                      reinterpret_cast<LPARAM>(note)))
        return L"<failed>";
    return note;
}

// The dialog of the navigation window in small: two command links and a plain button.
struct Window {
    QWidget window;
    CCGCommandLinkButton next{QStringLiteral("다음 배경"), &window};
    CCGCommandLinkButton prev{QStringLiteral("이전 배경"), &window};
    QPushButton plain{QStringLiteral("닫기"), &window};
    int nextClicks = 0;
    int prevClicks = 0;

    Window() {
        window.resize(300, 200);
        next.setGeometry(10, 10, 250, 60);
        prev.setGeometry(10, 80, 250, 60);
        plain.setGeometry(10, 150, 100, 30);
        QObject::connect(&next, &QPushButton::clicked, [this] { ++nextClicks; });
        QObject::connect(&prev, &QPushButton::clicked, [this] { ++prevClicks; });
        next.SetNote(QStringLiteral("다음 윈도우 배경으로 변경"));
        prev.SetNote(QStringLiteral("이전 윈도우 배경으로 변경"));
        window.show();
        window.activateWindow();
    }
};

} // namespace

TEST(CommandLinkControl, TheSystemControlFillsTheButtonWithTitleNoteAndState) {
    ScopedNativeMode mode;
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const HWND control = ControlOf(w.next);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), L"Button");
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, BS_COMMANDLINK);
    EXPECT_EQ(GetParent(control), reinterpret_cast<HWND>(w.next.winId()));
    EXPECT_NE(ControlOf(w.prev), control);

    EXPECT_EQ(WindowText(control), L"다음 배경");
    EXPECT_EQ(NoteOf(control), L"다음 윈도우 배경으로 변경");
    EXPECT_EQ(w.next.GetNoteLength(), 14);
    char16_t note[32] = {};
    std::uint32_t size = 32;
    ASSERT_TRUE(w.next.GetNote(note, &size));
    EXPECT_EQ(std::u16string(note), u"다음 윈도우 배경으로 변경");

    // Later changes reach the control: note, title, size, enabled state.
    w.next.SetNote(QStringLiteral("새 설명"));
    EXPECT_EQ(NoteOf(control), L"새 설명");
    w.next.setText(QStringLiteral("새 제목"));
    w.next.resize(200, 50);
    w.next.setEnabled(false);
    QTRY_COMPARE(WindowText(control), std::wstring(L"새 제목"));
    RECT client{};
    GetClientRect(control, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 50);
    EXPECT_FALSE(IsWindowEnabled(control));
    w.next.setEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_TRUE(w.next.description() == QStringLiteral("새 설명")) << "Qt keeps a copy";
}

TEST(CommandLinkControl, ClicksAndKeysOfTheControlReachTheButton) {
    ScopedNativeMode mode;
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const HWND next = ControlOf(w.next);
    const HWND prev = ControlOf(w.prev);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);

    // A click as the control sees one: BN_CLICKED to its host, one clicked() of the button.
    SendMessageW(prev, BM_CLICK, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(w.prevClicks, 1);
    EXPECT_EQ(w.nextClicks, 0);
    // The mouse press gave the control the focus; Qt follows.
    EXPECT_TRUE(w.prev.hasFocus());
    EXPECT_EQ(GetFocus(), prev);

    // Qt's focus moving onto a command link gives its control the system's focus.
    w.next.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(GetFocus(), next);

    // Space is the control's own key: one click, not one from the control and one from Qt.
    SendMessageW(next, WM_KEYDOWN, VK_SPACE, 0x00390001);
    EXPECT_TRUE(SendMessageW(next, BM_GETSTATE, 0, 0) & BST_PUSHED) << "the control's pressed look";
    SendMessageW(next, WM_CHAR, L' ', 0x00390001);
    SendMessageW(next, WM_KEYUP, VK_SPACE, 0xC0390001);
    QApplication::processEvents();
    EXPECT_EQ(w.nextClicks, 1);

    // Tab goes on to Qt, which moves its focus to the next button and the system's with it.
    SendMessageW(next, WM_KEYDOWN, VK_TAB, 0x000F0001);
    SendMessageW(next, WM_KEYUP, VK_TAB, 0xC00F0001);
    QApplication::processEvents();
    EXPECT_TRUE(w.prev.hasFocus());
    EXPECT_EQ(GetFocus(), prev);
    SendMessageW(prev, WM_KEYDOWN, VK_TAB, 0x000F0001);
    SendMessageW(prev, WM_KEYUP, VK_TAB, 0xC00F0001);
    QApplication::processEvents();
    EXPECT_TRUE(w.plain.hasFocus());
    EXPECT_NE(GetFocus(), prev) << "the control gave the focus back";
    EXPECT_EQ(w.nextClicks, 1);
    EXPECT_EQ(w.prevClicks, 1);
}
