#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DesktopEntryValue.h"
#include "ListScanWait.h"
#include "TestFolder.h"
#include "app/MainFrame.h"
#include "platform/AutoStart.h"
#include "platform/DesktopEntryExec.h"
#include "settings/IniLocation.h"
#include "text/TranslatedText.h"
#include "ui/DialogUnits.h"
#include "ui/ModalHooks.h"
#include "ui/SetWallPaperDlg.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/AutoStartRegistry.h"
#endif

namespace fs = std::filesystem;

namespace {

const QString kAlreadyListed = QStringLiteral("이미 추가된 폴더입니다.");

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A path as the store keeps it: UTF-8 (on Linux the file name's bytes as they are).
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The settings file as UTF-8 lines ending in \n. The Windows profile functions write it as
// UTF-16LE with a byte order mark and CR LF.
std::string ReadIni(const fs::path& file) {
    std::string bytes = ReadFile(file);
    if (bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe') {
        const auto* units = reinterpret_cast<const char16_t*>(bytes.data() + 2);
        bytes =
            QString::fromUtf16(units, static_cast<qsizetype>((bytes.size() - 2) / 2)).toStdString();
    }
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
}

// Writes UTF-8 lines as the program would find the file: UTF-16LE with a byte order mark and
// CR LF on Windows (a file without the mark is read in the ANSI code page there).
void WriteIniText(const fs::path& file, const std::string& text) {
#ifdef _WIN32
    const QString lines =
        QString::fromStdString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    std::string bytes = "\xff\xfe";
    bytes.append(reinterpret_cast<const char*>(lines.utf16()),
                 static_cast<size_t>(lines.size()) * 2);
    WriteFile(file, bytes);
#else
    WriteFile(file, text);
#endif
}

// Types text as a keyboard would, one character a key (Hangul included, which QTest::keyClicks
// cannot send).
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QStringList ListTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// One settings file, one XDG_CONFIG_HOME and picture folders in a private folder per test; the
// folder chooser, message boxes and URL handler answer from queues instead of the desktop.
class SetWallPaperDlgTest : public ::testing::Test {
protected:
    TestFolder scratch;
    fs::path root = scratch.Path();
    fs::path ini = root / "murivo.ini";
    fs::path autostart = root / "config" / "autostart" / "net.murivo.Murivo.desktop";
    std::deque<std::optional<QString>> folderAnswers;
    QStringList chooserTitles;
    QStringList messages;
    std::vector<QUrl> opened;
    std::optional<std::string> savedConfigHome;

    void SetUp() override {
        ASSERT_TRUE(scratch.IsValid());
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            savedConfigHome = value;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
        murivo::SetIniPathOverride(ini);
        murivo::SetFolderChooserHook([this](QWidget*, const QString& title) {
            chooserTitles << title;
            std::optional<QString> answer;
            if (!folderAnswers.empty()) {
                answer = folderAnswers.front();
                folderAnswers.pop_front();
            }
            return answer;
        });
        murivo::SetMessageBoxHook([this](QWidget*, const QString& text, auto) {
            messages << text;
            return QMessageBox::Ok;
        });
        murivo::SetUrlOpenerHook([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }

    void TearDown() override {
        murivo::SetFolderChooserHook({});
        murivo::SetMessageBoxHook({});
        murivo::SetUrlOpenerHook({});
        murivo::SetIniPathOverride({});
#ifdef _WIN32
        murivo::DeleteAutoStartValue();
#endif
        if (savedConfigHome)
            qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*savedConfigHome));
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Makes the folder `name` (UTF-8) below the scratch folder; its path in the store's form.
    std::string Folder(const std::string& name) {
        fs::create_directories(root / FromUtf8(name));
        return Utf8(root / FromUtf8(name));
    }

    // An ini with these folders in file order and the option keys.
    void WriteIni(const std::vector<std::string>& folders, const std::string& options) {
        std::string text = "[WallPaper]\nFOLDER CNT=" + std::to_string(folders.size()) + "\n";
        for (size_t i = 0; i < folders.size(); ++i)
            text += murivo::FolderKey(static_cast<int>(i)) + "=" + folders[i] + "\n";
        WriteIniText(ini, text + options);
    }

    // The autostart record as text, empty when there is none: the entry file on Linux, the Run
    // value (of either hive) on Windows.
    std::string AutoStartRecord() const {
#ifdef _WIN32
        for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            wchar_t data[1024];
            DWORD size = sizeof data;
            if (RegGetValueW(hive, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"Murivo",
                             RRF_RT_REG_SZ, nullptr, data, &size) == ERROR_SUCCESS)
                return QString::fromWCharArray(data).toStdString();
        }
        return {};
#else
        return ReadFile(autostart);
#endif
    }

    // A record that starts some other executable.
    void PlantForeignAutoStart() const {
#ifdef _WIN32
        murivo::WriteAutoStartValue(L"\"C:\\somewhere\\else.exe\"");
#else
        WriteFile(autostart, "[Desktop Entry]\nExec=\"/somewhere/else\"\n");
#endif
    }

    std::unique_ptr<CSetWallPaperDlg> Open() {
        auto dialog = std::make_unique<CSetWallPaperDlg>();
        dialog->show();
        return dialog;
    }

    static QPushButton* Button(CSetWallPaperDlg& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    void Add(CSetWallPaperDlg& dialog, std::optional<QString> answer) {
        folderAnswers.push_back(std::move(answer));
        QTest::mouseClick(Button(dialog, "IDC_BTN_ADD_FOLDER"), Qt::LeftButton);
    }

    static void PressOk(CSetWallPaperDlg& dialog) {
        QTest::mouseClick(Button(dialog, "IDOK"), Qt::LeftButton);
    }
};

TEST_F(SetWallPaperDlgTest, ShowsTheTemplatesTextsAndEntries) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("윈도우 배경 화면 자동 변경 (Ver 0.1)"));
    QStringList buttons;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons,
              (QStringList{"확인", "취소", "폴더 추가", "폴더 삭제", "윈도우 시작시 자동 실행",
                           "순서 섞기", "시작시 설정 화면 실행"}));
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels,
              (QStringList{"작업 대상 배경화면 폴더(하위 폴더 포함)", "변경주기",
                           "<a href=\"http://murivo.example.com\">http://murivo.example.com</a>"}));
    EXPECT_EQ(dialog->findChild<QGroupBox*>()->title(), QStringLiteral("실행 옵션"));
    QStringList entries;
    for (int i = 0; i < dialog->m_cmbInterval->count(); ++i)
        entries << dialog->m_cmbInterval->itemText(i);
    EXPECT_EQ(entries, (QStringList{"10초", "30초", "1분", "10분", "20분", "30분", "1시간", "6시간",
                                    "12시간", "24시간", "프로그램 시작시점"}));
    EXPECT_TRUE(dialog->m_cmbInterval->isEditable());
    EXPECT_TRUE(Button(*dialog, "IDOK")->isDefault());
}

// The interval's label reads as the combo box's caption: on the middle of its field (the
// template's places leave it lower, for a taller field than Qt's).
TEST_F(SetWallPaperDlgTest, TheIntervalLabelIsCentredOnItsComboBox) {
    auto dialog = Open();
    QRect label;
    for (const QLabel* shown : dialog->findChildren<QLabel*>()) {
        if (shown->text() == QStringLiteral("변경주기"))
            label = shown->geometry();
    }
    ASSERT_FALSE(label.isNull());
    const QRect combo = dialog->m_cmbInterval->geometry();
    EXPECT_LE(std::abs((label.top() + label.bottom()) - (combo.top() + combo.bottom())), 2)
        << "label " << label.top() << "-" << label.bottom() << ", combo " << combo.top() << "-"
        << combo.bottom();
}

TEST_F(SetWallPaperDlgTest, OpensWithTheStoredSettingsAndSortedFolders) {
    const std::string zeta = Folder("Zeta"), alpha = Folder("alpha"), ecru = Folder("écru"),
                      beta = Folder("Beta"), delta = Folder("delta");
    WriteIni({zeta, alpha, ecru, beta, delta},
             "IntervalType=3\nRandom=0\nStartOnBooting=1\nSetupOnStart=0\n");
    auto dialog = Open();
    // Collation order without letter case, accents with their letter; code point order would
    // give Beta, Zeta, alpha, delta, écru.
    EXPECT_EQ(ListTexts(dialog->m_lstFolders),
              (QStringList{QString::fromStdString(alpha), QString::fromStdString(beta),
                           QString::fromStdString(delta), QString::fromStdString(ecru),
                           QString::fromStdString(zeta)}));
    EXPECT_EQ(dialog->m_cmbInterval->currentText(), QStringLiteral("10분"));
    EXPECT_FALSE(dialog->m_chkRandom->isChecked());
    EXPECT_TRUE(dialog->m_chkStartOnBooting->isChecked());
    EXPECT_FALSE(dialog->m_chkSetupOnStart->isChecked());
}

TEST_F(SetWallPaperDlgTest, ZeroFolderCountShowsTheSavedOptions) {
    WriteIni({}, "IntervalType=7\nRandom=1\nStartOnBooting=1\nSetupOnStart=1\n");
    auto dialog = Open();
    EXPECT_EQ(dialog->m_lstFolders->count(), 0);
    EXPECT_EQ(dialog->m_cmbInterval->currentText(), QStringLiteral("6시간"));
    EXPECT_TRUE(dialog->m_chkRandom->isChecked() && dialog->m_chkStartOnBooting->isChecked() &&
                dialog->m_chkSetupOnStart->isChecked());
}

TEST_F(SetWallPaperDlgTest, OkWritesEveryKeyInOrderWithFoldersSorted) {
    const std::string b = Folder("B pictures"), a = Folder("A pictures");
    auto dialog = Open();
    Add(*dialog, QString::fromStdString(b));
    Add(*dialog, QString::fromStdString(a));
    EXPECT_EQ(ListTexts(dialog->m_lstFolders),
              (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
    EXPECT_EQ(chooserTitles,
              (QStringList{"윈도우 배경화면 폴더 지정", "윈도우 배경화면 폴더 지정"}));
    dialog->m_cmbInterval->setCurrentIndex(dialog->m_cmbInterval->findText("10분"));
    dialog->m_chkRandom->setChecked(true);
    PressOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ReadIni(ini), "[WallPaper]\nFOLDER CNT=2\nFolder 00=" + a + "\nFolder 01=" + b +
                                "\nIntervalType=3\nRandom=1\nStartOnBooting=0\nSetupOnStart=0\n");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SetWallPaperDlgTest, TypedAndUnlistedIntervals) {
    struct Case {
        int stored;
        std::optional<QString> typed; // nothing: leave the field as it opened
        QString shown;
        int saved;
    };
    const std::vector<Case> cases = {
        {11, std::nullopt, "", 11},      // "1초" has no entry: empty field, type kept
        {3, QString("1초"), "10분", 11}, // typed "1초" reaches type 11
        {3, QString("1초 "), "10분", 3}, // a stray blank is no label
        {3, QString(""), "10분", 3},     // cleared field keeps the loaded type
        {3, QString("5분"), "10분", 3},
        {12, std::nullopt, "", 12}, // a type outside the table stays as stored
        {10, QString("24시간"), "프로그램 시작시점", 9},
    };
    const std::string pics = Folder("pics");
    for (const Case& c : cases) {
        WriteIni({pics}, "IntervalType=" + std::to_string(c.stored) + "\n");
        auto dialog = Open();
        EXPECT_EQ(dialog->m_cmbInterval->currentText(), c.shown) << c.stored;
        EXPECT_EQ(dialog->m_cmbInterval->currentIndex() < 0, c.shown.isEmpty()) << c.stored;
        if (c.typed) {
            QLineEdit* edit = dialog->m_cmbInterval->lineEdit();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            Type(edit, *c.typed);
            EXPECT_EQ(dialog->m_cmbInterval->currentText(), *c.typed);
        }
        PressOk(*dialog);
        const std::string text = ReadIni(ini);
        EXPECT_NE(text.find("\nIntervalType=" + std::to_string(c.saved) + "\n"), std::string::npos)
            << c.stored << " " << text;
        // Typing never adds an entry to the list.
        EXPECT_EQ(dialog->m_cmbInterval->count(), 11);
    }
}

TEST_F(SetWallPaperDlgTest, ReturnInTheIntervalFieldPressesOk) {
    const std::string pics = Folder("pics");
    WriteIni({pics}, "IntervalType=3\n");
    auto dialog = Open();
    QLineEdit* edit = dialog->m_cmbInterval->lineEdit();
    edit->setFocus();
    edit->selectAll();
    Type(edit, QStringLiteral("1초"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_cmbInterval->count(), 11); // the typed text did not become an entry
    EXPECT_NE(ReadIni(ini).find("\nIntervalType=11\n"), std::string::npos);
}

TEST_F(SetWallPaperDlgTest, DuplicateFolderIsRefusedWithANotice) {
    const std::string pics = Folder("Pics");
    const std::string lower = Folder("pics");
    Folder("Pics/sub");
    WriteIni({pics}, "");
    struct Case {
        std::string chosen;
        bool duplicate;
    };
    std::vector<Case> cases = {
        {pics, true},
        {Utf8(root / "pics" / ".." / "Pics"), true},
        {pics + "/", true},
        {Utf8(root / "Pics" / "sub"), false}, // below a listed folder is still another one
        {Utf8(root), false},                  // so is the folder above it
    };
#ifdef _WIN32
    // One folder under either spelling on a file system that ignores letter case. Wine cannot
    // make links.
    cases.push_back({lower, true});
#else
    cases.push_back({lower, false}); // another folder on a case-sensitive file system
    fs::create_directory_symlink(root / "Pics", root / "link");
    cases.push_back({Utf8(root / "link"), true});
#endif
    auto dialog = Open();
    int expected = 1;
    for (const Case& c : cases) {
        messages.clear();
        Add(*dialog, QString::fromStdString(c.chosen));
        expected += c.duplicate ? 0 : 1;
        EXPECT_EQ(messages, c.duplicate ? QStringList{kAlreadyListed} : QStringList{}) << c.chosen;
        EXPECT_EQ(dialog->m_lstFolders->count(), expected) << c.chosen;
    }
}

TEST_F(SetWallPaperDlgTest, CancelledChooserAddsNothing) {
    auto dialog = Open();
    Add(*dialog, std::nullopt);
    Add(*dialog, QString());
    EXPECT_EQ(dialog->m_lstFolders->count(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SetWallPaperDlgTest, DeleteRemovesOnlyASelectedFolder) {
    const std::string a = Folder("a"), b = Folder("b");
    WriteIni({a, b}, "");
    auto dialog = Open();
    QPushButton* remove = Button(*dialog, "IDC_BTN_DELETE_FOLDER");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog->m_lstFolders->count(), 2);
    dialog->m_lstFolders->setCurrentRow(1); // "b"
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(ListTexts(dialog->m_lstFolders), QStringList{QString::fromStdString(a)});
    PressOk(*dialog);
    EXPECT_NE(ReadIni(ini).find("FOLDER CNT=1\nFolder 00=" + a + "\n"), std::string::npos);
}

#ifndef _WIN32
// Linux file names are bytes; Windows ones are UTF-16 and always convert.
TEST_F(SetWallPaperDlgTest, FolderNamesThatAreNotUtf8SurviveTheDialog) {
    const std::string odd = Folder("caf\xe9"); // Latin-1 bytes
    WriteIni({odd}, "");
    auto dialog = Open();
    ASSERT_EQ(dialog->m_lstFolders->count(), 1);
    PressOk(*dialog);
    EXPECT_NE(ReadIni(ini).find("Folder 00=" + odd + "\n"), std::string::npos);
}
#endif

TEST_F(SetWallPaperDlgTest, CancelEscAndCloseWriteNothing) {
    const std::string a = Folder("a"), b = Folder("b"), c = Folder("c");
    WriteIni({a, b}, "IntervalType=3\nRandom=1\nStartOnBooting=1\nSetupOnStart=1\n");
    PlantForeignAutoStart();
    const std::string iniBefore = ReadIni(ini), entryBefore = AutoStartRecord();
    ASSERT_FALSE(entryBefore.empty());
    const std::vector<std::function<void(CSetWallPaperDlg&)>> ways = {
        [](CSetWallPaperDlg& d) { QTest::mouseClick(Button(d, "IDCANCEL"), Qt::LeftButton); },
        [](CSetWallPaperDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CSetWallPaperDlg& d) { d.close(); },
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        auto dialog = Open();
        Add(*dialog, QString::fromStdString(c));
        dialog->m_lstFolders->setCurrentRow(0);
        QTest::mouseClick(Button(*dialog, "IDC_BTN_DELETE_FOLDER"), Qt::LeftButton);
        dialog->m_chkRandom->setChecked(false);
        dialog->m_chkStartOnBooting->setChecked(false);
        dialog->m_cmbInterval->setCurrentIndex(0);
        ways[i](*dialog);
        EXPECT_FALSE(dialog->isVisible()) << i;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << i;
        EXPECT_EQ(ReadIni(ini), iniBefore) << i;
        EXPECT_EQ(AutoStartRecord(), entryBefore) << i;
    }
}

TEST_F(SetWallPaperDlgTest, OkFollowsTheAutostartBox) {
    const std::string pics = Folder("pics");
    WriteIni({pics}, "StartOnBooting=0\n");
    auto dialog = Open();
    dialog->m_chkStartOnBooting->setChecked(true);
    PressOk(*dialog);
    EXPECT_NE(ReadIni(ini).find("\nStartOnBooting=1\n"), std::string::npos);
#ifdef _WIN32
    EXPECT_EQ(AutoStartRecord(), "\"" + Utf8(murivo::ExecutablePath()) + "\"");
#else
    const std::string entry = ReadFile(autostart);
    const size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << entry;
    const std::string value = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    const auto words = murivo::SplitWords(murivo::UnescapeValue(value));
    ASSERT_TRUE(words.has_value());
    // The dialog runs with its own settings file, which the log-in start is to use too.
    EXPECT_EQ(murivo::ExpandFieldCodes(*words, ""),
              (std::vector<std::string>{murivo::ExecutablePath().string(), "--config",
                                        murivo::ResolveIniPath().string()}));
#endif

    dialog = Open();
    EXPECT_TRUE(dialog->m_chkStartOnBooting->isChecked());
    dialog->m_chkStartOnBooting->setChecked(false);
    PressOk(*dialog);
    EXPECT_EQ(AutoStartRecord(), "");
    EXPECT_NE(ReadIni(ini).find("\nStartOnBooting=0\n"), std::string::npos);
    EXPECT_TRUE(messages.isEmpty());
}

#ifndef _WIN32
// The registry's refusals are made and checked in murivo_windows_tests (AutoStartRegistryTest).
TEST_F(SetWallPaperDlgTest, AutostartFailureIsStoredAsItIsAndTold) {
    const std::string pics = Folder("pics");
    WriteIni({pics}, "StartOnBooting=0\n");
    // A file where the autostart folder belongs: the entry cannot be written.
    WriteFile(autostart.parent_path(), "in the way");
    auto dialog = Open();
    dialog->m_chkStartOnBooting->setChecked(true);
    PressOk(*dialog);
    EXPECT_EQ(messages, QStringList{"윈도우 시작시 자동 실행을 설정하지 못했습니다."});
    EXPECT_NE(ReadIni(ini).find("\nStartOnBooting=0\n"), std::string::npos);

    // An entry that cannot be removed still starts the program, so the switch stays on.
    fs::remove(autostart.parent_path());
    WriteFile(autostart / "keep", "x");
    messages.clear();
    dialog = Open();
    PressOk(*dialog);
    EXPECT_EQ(messages, QStringList{"윈도우 시작시 자동 실행을 해제하지 못했습니다."});
    EXPECT_NE(ReadIni(ini).find("\nStartOnBooting=1\n"), std::string::npos);
}
#endif

TEST_F(SetWallPaperDlgTest, HomeLinkOpensOnlyAWebAddress) {
    struct Case {
        std::string setting; // empty: no [Platform] section
        QString expected;
    };
    const std::vector<Case> cases = {
        {"", "http://murivo.example.com"},
        {"https://example.org/murivo", "https://example.org/murivo"},
        {"HTTP://Example.ORG", "http://example.org"},
        {"file:///etc/passwd", "http://murivo.example.com"},
        {"javascript:alert(1)", "http://murivo.example.com"},
        {"http://", "http://murivo.example.com"},
    };
    for (const Case& c : cases) {
        WriteFile(ini, c.setting.empty() ? std::string("[WallPaper]\n")
                                         : "[Platform]\nHomePage=" + c.setting + "\n");
        opened.clear();
        auto dialog = Open();
        auto* link = dialog->findChild<QLabel*>(QStringLiteral("IDC_LINK_HOME"));
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->text().contains(c.expected.toHtmlEscaped())) << c.setting;
        Q_EMIT link->linkActivated(c.expected);
        ASSERT_EQ(opened.size(), 1u) << c.setting;
        EXPECT_EQ(opened[0], QUrl(c.expected)) << c.setting;
    }
    EXPECT_FALSE(murivo::OpenUrl(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(murivo::OpenUrl(QUrl("mailto:someone@example.org")));
}

TEST_F(SetWallPaperDlgTest, EveryTextFitsItsControlInTheTemplateArrangement) {
    auto dialog = Open();
    if (QFontDatabase::hasFamily(QStringLiteral("NanumGothic"))) {
        EXPECT_EQ(QFontInfo(dialog->font()).family(), QStringLiteral("NanumGothic"));
    }
    const murivo::DialogUnits units(dialog->font());
    EXPECT_GE(dialog->width(), units.X(277));
    EXPECT_GE(dialog->height(), units.Y(201));
    const QFontMetrics metrics(dialog->font());
    const QRect client = dialog->rect();
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(client.contains(child->geometry())) << child->objectName().toStdString();
        QString text;
        int extra = 0;
        if (auto* label = qobject_cast<QLabel*>(child))
            text = label->text().contains("<a ") ? dialog->HomePage().toString() : label->text();
        if (auto* box = qobject_cast<QCheckBox*>(child)) {
            text = box->text();
            extra = box->sizeHint().width() - metrics.horizontalAdvance(text);
        }
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            text = button->text();
            extra = 8;
        }
        if (text.isEmpty())
            continue;
        EXPECT_GE(child->width(), metrics.horizontalAdvance(text) + extra) << text.toStdString();
        EXPECT_GE(child->height(), metrics.height()) << text.toStdString();
    }
    // The options' frame surrounds its five controls; nothing else overlaps.
    const QRect frame = dialog->findChild<QGroupBox*>()->geometry();
    const std::vector<QWidget*> inside = {dialog->m_chkSetupOnStart, dialog->m_chkRandom,
                                          dialog->m_chkStartOnBooting, dialog->m_cmbInterval};
    for (QWidget* w : inside)
        EXPECT_TRUE(frame.contains(w->geometry())) << w->objectName().toStdString();
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : children) {
        for (QWidget* b : children) {
            if (a == b || qobject_cast<QGroupBox*>(a) || qobject_cast<QGroupBox*>(b))
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " / " << b->objectName().toStdString();
        }
    }
}

// The frame's run of the dialog, on a frame that was never created (no tray icon, no timer).
class RunSettingsDialogTest : public SetWallPaperDlgTest {
protected:
    // Runs `step` inside the dialog's modal loop, on the dialog that is open then.
    static void WhenOpen(std::function<void(CSetWallPaperDlg&)> step) {
        QTimer::singleShot(0, [step] {
            CSetWallPaperDlg* open = CSetWallPaperDlg::OpenInstance();
            ASSERT_NE(open, nullptr);
            step(*open);
        });
    }
    static std::vector<fs::path> Sorted(std::vector<fs::path> files) {
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(RunSettingsDialogTest, OkReloadsAndFeedsTheSavedFoldersAfresh) {
    const std::string a = Folder("a"), old = Folder("old");
    WriteFile(root / "a" / "1.jpg", "x");
    WriteFile(root / "a" / "2.bmp", "x");
    WriteFile(root / "old" / "gone.jpg", "x");
    WriteIni({a, old}, "IntervalType=4\n");
    CMainFrame frame;
    frame.m_wallPaper.AddFolder(root / "old");
    for (int run = 0; run < 2; ++run) {
        WhenOpen([](CSetWallPaperDlg& d) {
            for (int row = 0; row < d.m_lstFolders->count(); ++row) {
                if (d.m_lstFolders->item(row)->text().endsWith("old"))
                    d.m_lstFolders->setCurrentRow(row);
            }
            d.OnBnClickedDeleteFolder();
            d.OnBnClickedOk();
        });
        EXPECT_TRUE(frame.RunSettingsDialog());
        ASSERT_TRUE(murivo::WaitForList(frame));
        EXPECT_EQ(frame.m_dataStore.m_folders, std::vector<std::string>{a});
        EXPECT_EQ(frame.m_dataStore.m_nIntervalType, 4);
        EXPECT_EQ(Sorted(frame.m_wallPaper.Files()),
                  (std::vector<fs::path>{root / "a" / "1.jpg", root / "a" / "2.bmp"}));
    }
}

TEST_F(RunSettingsDialogTest, CancelLeavesTheFramesStoreAndListAlone) {
    const std::string a = Folder("a");
    WriteFile(root / "a" / "1.jpg", "x");
    WriteIni({a}, "");
    CMainFrame frame;
    frame.m_wallPaper.AddFolder(root / "a");
    WhenOpen([](CSetWallPaperDlg& d) { d.OnBnClickedCancel(); });
    EXPECT_FALSE(frame.RunSettingsDialog());
    EXPECT_EQ(frame.m_dataStore.m_nFolderCount, 0); // never loaded
    EXPECT_EQ(frame.m_wallPaper.Files().size(), 1u);
}

TEST_F(RunSettingsDialogTest, SecondRequestShowsTheOpenDialogInsteadOfAnother) {
    CMainFrame frame;
    int dialogsWhileOpen = 0;
    bool secondResult = true;
    CSetWallPaperDlg* first = nullptr;
    WhenOpen([&](CSetWallPaperDlg& d) {
        first = &d;
        // Should a second dialog open after all, it is counted and closed so the test ends.
        QTimer::singleShot(0, [&] {
            CSetWallPaperDlg* open = CSetWallPaperDlg::OpenInstance();
            if (open != nullptr && open != first) {
                ++dialogsWhileOpen;
                open->OnBnClickedCancel();
            }
        });
        secondResult = frame.RunSettingsDialog(); // returns at once, no nested loop
        EXPECT_EQ(CSetWallPaperDlg::OpenInstance(), &d);
        for (QWidget* w : QApplication::topLevelWidgets())
            dialogsWhileOpen += qobject_cast<CSetWallPaperDlg*>(w) != nullptr && w->isVisible();
        d.OnBnClickedCancel();
    });
    EXPECT_FALSE(frame.RunSettingsDialog());
    EXPECT_NE(first, nullptr);
    EXPECT_FALSE(secondResult);
    EXPECT_EQ(dialogsWhileOpen, 1);
    EXPECT_EQ(CSetWallPaperDlg::OpenInstance(), nullptr);
}

} // namespace

namespace {

TEST_F(SetWallPaperDlgTest, FailedSaveIsToldAndTheDialogKeepsItsChoices) {
    fs::create_directories(ini); // a folder where the settings file should be
    const std::string pics = Folder("pics");
    auto dialog = Open();
    Add(*dialog, QString::fromStdString(pics));
    dialog->m_chkRandom->setChecked(true);
    PressOk(*dialog);
    ASSERT_EQ(messages.size(), 1);
#ifdef _WIN32
    // The profile functions tell only that the write failed.
    const QString reason = QStringLiteral("파일을 쓰지 못했습니다");
#else
    const QString reason = QStringLiteral("일반 파일이 아닙니다");
#endif
    EXPECT_EQ(messages.front().toStdString(),
              QStringLiteral("설정을 저장하지 못했습니다.\n파일: %1\n이유: %2")
                  .arg(QString::fromStdString(ini.string()), reason)
                  .toStdString());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ListTexts(dialog->m_lstFolders), QStringList{QString::fromStdString(pics)});
    EXPECT_TRUE(dialog->m_chkRandom->isChecked());

    // Once the file can be written, OK saves what the dialog still shows.
    fs::remove(ini);
    PressOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    CDataStore saved(ini);
    saved.Load();
    EXPECT_EQ(saved.m_folders, std::vector<std::string>{pics});
    EXPECT_TRUE(saved.m_bRandom);
}

#ifndef _WIN32
// Windows file names can hold neither line breaks nor a blank at the end.
TEST_F(SetWallPaperDlgTest, FolderNamesTheFileCannotKeepAreRefused) {
    const std::string pics = Folder("pics");
    const struct {
        QString folder;
        QString message;
    } cases[] = {
        {QString::fromStdString(Folder("two\nlines")),
         "폴더 이름에 줄바꿈 문자가 있어 설정 파일에 저장할 수 없습니다."},
        {QString::fromStdString(Folder("cr\rhere")),
         "폴더 이름에 줄바꿈 문자가 있어 설정 파일에 저장할 수 없습니다."},
        {QString::fromStdString(Folder("blank at the end ")),
         "폴더 이름의 처음이나 끝에 공백이 있어 설정 파일에 저장할 수 없습니다."},
        {QString::fromStdString(pics) + QChar(u'\0') + "x",
         "폴더 이름에 NUL 문자가 있어 설정 파일에 저장할 수 없습니다."},
    };
    auto dialog = Open();
    for (const auto& c : cases) {
        messages.clear();
        Add(*dialog, c.folder);
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(dialog->m_lstFolders->count(), 0);
    }
    messages.clear();
    Add(*dialog, QString::fromStdString(Folder("ordinary name")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dialog->m_lstFolders->count(), 1);
}
#endif

// Qt's own button labels are English without its translations, which the program does not
// carry: the message's OK is the program's own text.
TEST(ShowMessage, TheButtonSpeaksTheProgramsLanguage) {
    QString label;
    QTimer::singleShot(0, [&label] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                label = ok->text();
            box->accept();
        }
    });
    murivo::ShowMessage(nullptr, murivo::Translated(murivo::TextId::kFolderAlreadyListed));
    EXPECT_EQ(label, murivo::Translated(murivo::TextId::kSettingsOk));
}

} // namespace
