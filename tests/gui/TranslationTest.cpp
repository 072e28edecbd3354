#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTranslator>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestFolder.h"
#include "core/TrayMenu.h"
#include "settings/IniLocation.h"
#include "ui/QtTrayMenu.h"
#include "ui/SetWallPaperDlg.h"
#include "ui/WallNaviDlg.h"

namespace fs = std::filesystem;

namespace {

// The English translation installed for one test, as the program installs it for an English
// desktop.
class InEnglish : public ::testing::Test {
protected:
    QTranslator translator;
    TestFolder scratch;
    fs::path ini = scratch.Path() / "murivo.ini";

    void SetUp() override {
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/murivo_en.qm")));
        QCoreApplication::installTranslator(&translator);
        murivo::SetIniPathOverride(ini);
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&translator);
        murivo::SetIniPathOverride({});
    }
};

TEST_F(InEnglish, MenuDialogAndNavigationWindowSpeakEnglish) {
    QMenu menu;
    murivo::FillQtMenu(menu, murivo::BuildTrayMenu(false));
    QStringList rows;
    for (const QAction* action : menu.actions())
        rows << action->text();
    EXPECT_EQ(rows, (QStringList{"Pause", "Desktop background settings", "", "Next background",
                                 "Previous background", "Quick background navigation", "",
                                 "Check for a program update", "Exit"}));
    murivo::FillQtMenu(menu, murivo::BuildTrayMenu(true));
    EXPECT_EQ(menu.actions().first()->text(), "Resume");

    CSetWallPaperDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Automatic Desktop Background Change (Ver 0.1)");
    QStringList buttons;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"OK", "Cancel", "Add folder", "Remove folder",
                                    "Start automatically at log-in", "Shuffle",
                                    "Open the settings at start"}));

    CWallNaviDlg navigation;
    ASSERT_TRUE(navigation.Create(nullptr));
    EXPECT_EQ(navigation.windowTitle(), "Background navigation");
    EXPECT_EQ(navigation.m_btnNext.text(), "Next background");
    EXPECT_EQ(navigation.m_btnPrev.text(), "Previous background");
}

TEST_F(InEnglish, TheIntervalShowsInEnglishAndIsStoredAsBefore) {
    std::ofstream(ini) << "[WallPaper]\nFOLDER CNT=0\nIntervalType=3\nRandom=0\n";
    CSetWallPaperDlg dialog;
    dialog.show();
    auto* interval = dialog.findChild<QComboBox*>(QStringLiteral("IDC_CMB_INTERVAL"));
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->currentText(), "10 minutes");
    EXPECT_EQ(interval->itemText(interval->count() - 1), "At program start");
    interval->setCurrentIndex(interval->findText(QStringLiteral("1 hour")));
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    std::ifstream in(ini);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("IntervalType=6\n"), std::string::npos) << saved;
}

} // namespace
