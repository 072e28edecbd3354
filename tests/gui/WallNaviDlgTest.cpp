#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "FakeWallpaperSetter.h"
#include "TestFolder.h"
#include "platform/qt/WindowFrame.h"
#include "rotation/WallPaper.h"
#include "ui/WallNaviDlg.h"

using murivo::FakeWallpaperSetter;

namespace {

bool Yes() {
    return true;
}

bool No() {
    return false;
}

std::string NoteOf(const CCGCommandLinkButton& button) {
    std::vector<char16_t> buffer(static_cast<size_t>(button.GetNoteLength()) + 1);
    auto size = static_cast<std::uint32_t>(buffer.size());
    if (!button.GetNote(buffer.data(), &size))
        return "<GetNote failed>";
    return QString::fromUtf16(buffer.data()).toStdString();
}

// Both texts of the button fit their boxes in the button's own font: nothing is cut off.
void ExpectTextsFit(const CCGCommandLinkButton& button) {
    const murivo::CommandLinkItem item = button.ItemState();
    QImage image(button.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(button.font());
    const murivo::CommandLinkLayout layout = CCGCommandLinkButton::Layout(painter, item);
    const int right = button.width() - 5;
    const int bottom = button.height() - 5;
    EXPECT_LE(layout.titleBox.x() + layout.titleBox.width(), right) << item.title.toStdString();
    EXPECT_LE(layout.titleBox.y() + layout.titleBox.height(), bottom) << item.title.toStdString();
    const QRect note =
        QFontMetrics(button.font(), &image)
            .boundingRect(layout.noteBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          item.note);
    EXPECT_LE(note.x() + note.width(), right) << item.note.toStdString();
    EXPECT_LE(layout.noteBox.y() + note.height(), bottom) << item.note.toStdString();
}

// `pixels` is where `units` of IDD_WALLNAVI_DIALOG's `total` units fall in `size` pixels.
void ExpectProportion(int pixels, int units, int size, int total) {
    EXPECT_NEAR(pixels, std::lround(double(units) * size / total), 1)
        << units << " of " << total << " units in " << size << " pixels";
}

} // namespace

TEST(WallNaviDlg, CreatedHiddenWithTheTemplateTextsAndArrangement) {
    for (const bool nativeButtons : {false, true}) {
        SCOPED_TRACE(nativeButtons ? "native buttons" : "owner-drawn buttons");
        CCGCommandLinkButton::NativeCommandLinkTest previous =
            CCGCommandLinkButton::SetNativeCommandLinkTest(nativeButtons ? &Yes : &No);
        CWallNaviDlg dlg;
        CCGCommandLinkButton::SetNativeCommandLinkTest(previous);
        EXPECT_EQ(dlg.m_pWallPaper, nullptr);
        ASSERT_TRUE(dlg.Create(nullptr));
        EXPECT_FALSE(dlg.Create(nullptr)) << "one window per object";

        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.isModal());
        EXPECT_EQ(dlg.windowTitle().toStdString(), "윈도우 배경 탐색");
        EXPECT_EQ(dlg.m_btnNext.IsOwnerDrawn(), !nativeButtons);
        EXPECT_EQ(dlg.m_btnNext.text().toStdString(), "다음 배경");
        EXPECT_EQ(dlg.m_btnPrev.text().toStdString(), "이전 배경");
        EXPECT_EQ(NoteOf(dlg.m_btnNext), "다음 윈도우 배경으로 변경");
        EXPECT_EQ(NoteOf(dlg.m_btnPrev), "이전 윈도우 배경으로 변경");
        EXPECT_EQ(dlg.m_btnNext.property("controlId").toInt(), 1013);
        EXPECT_EQ(dlg.m_btnPrev.property("controlId").toInt(), 1014);

        // The font draws Hangul, so the texts are not empty boxes.
        EXPECT_TRUE(QFontDatabase::writingSystems(QFontInfo(dlg.font()).family())
                        .contains(QFontDatabase::Korean))
            << QFontInfo(dlg.font()).family().toStdString();
        EXPECT_EQ(QFontInfo(dlg.font()).pointSize(), 10);

        // 167 x 84 units; the buttons at (16, 6) and (16, 44), 126 x 34 each.
        const QSize size = dlg.size();
        for (const auto& [button, y] :
             {std::pair{&dlg.m_btnNext, 6}, std::pair{&dlg.m_btnPrev, 44}}) {
            const QRect g = button->geometry();
            ExpectProportion(g.x(), 16, size.width(), 167);
            ExpectProportion(g.width(), 126, size.width(), 167);
            ExpectProportion(g.y(), y, size.height(), 84);
            ExpectProportion(g.height(), 34, size.height(), 84);
            ExpectTextsFit(*button);
        }
        EXPECT_LT(dlg.m_btnNext.geometry().bottom(), dlg.m_btnPrev.geometry().top());
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "fixed size";
    }
}

TEST(WallNaviDlg, ButtonsStepTheListOnlyWhenItIsSet) {
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const char* name : {"X.jpg", "Y.jpg", "Z.jpg"})
        std::ofstream(folder.Path() / name) << "picture";
    FakeWallpaperSetter setter;
    CWallPaper list;
    list.AddFolder(folder.Path());
    ASSERT_EQ(list.Files().size(), 3u);
    const std::vector<std::filesystem::path> scanned = list.Files();

    CWallNaviDlg dlg;
    dlg.Create(nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    QTest::mouseClick(&dlg.m_btnNext, Qt::LeftButton);
    QTest::mouseClick(&dlg.m_btnPrev, Qt::LeftButton);
    EXPECT_TRUE(setter.applied.empty()) << "no list yet";

    dlg.m_pWallPaper = &list;
    QTest::mouseClick(&dlg.m_btnNext, Qt::LeftButton);
    ASSERT_EQ(setter.applied.size(), 1u);
    EXPECT_EQ(setter.applied[0], scanned[1]);
    QTest::mouseClick(&dlg.m_btnPrev, Qt::LeftButton);
    ASSERT_EQ(setter.applied.size(), 2u);
    EXPECT_EQ(setter.applied[1], scanned[0]);
}

TEST(WallNaviDlg, EscAndCloseOnlyHideAndTheWindowComesBackWhereItWas) {
    auto* dlg = new CWallNaviDlg;
    QPointer<CWallNaviDlg> alive(dlg);
    dlg->Create(nullptr);
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    EXPECT_EQ(QApplication::focusWidget(), &dlg->m_btnNext) << "the first button has the focus";
    // Where IDD_WALLNAVI_DIALOG puts it, (0, 0) from the corner of the work area, not centred:
    // the frame as the system draws it.
    EXPECT_EQ(murivo::VisibleFrame(*dlg).topLeft(),
              QGuiApplication::primaryScreen()->availableGeometry().topLeft());

    const QPoint place(140, 90);
    dlg->move(place);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->pos() == place; }, 2000));

    QTest::keyClick(dlg, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->isVisible(); }, 2000));
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());

    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_EQ(dlg->pos(), place);
    EXPECT_EQ(NoteOf(dlg->m_btnNext), "다음 윈도우 배경으로 변경");

    dlg->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->isVisible(); }, 2000));
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_EQ(dlg->pos(), place);
    delete dlg;
}
