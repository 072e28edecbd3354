#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include "settings/DataStore.h"
#include "settings/SettingsEditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The settings dialog: folders, interval, shuffle, autostart and whether it opens at program start.
// Works on a store of its own, loaded when it opens and saved on OK; Cancel writes nothing.
class CSetWallPaperDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetWallPaperDlg(QWidget* parent = nullptr);
    ~CSetWallPaperDlg() override;

    // Runs the dialog modally: QDialog::Accepted after OK, Rejected after Cancel, Esc or close.
    int DoModal();
    // The dialog that DoModal is running right now, if any.
    static CSetWallPaperDlg* OpenInstance();

    void OnInitDialog();
    void OnBnClickedAddFolder();
    void OnBnClickedDeleteFolder();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnNMClickHomeLink();
    static bool BrowseForFolder(QString& path, QWidget* owner);

    // The address the link shows and opens.
    QUrl HomePage() const { return m_homePage; }

    void setVisible(bool visible) override;
    void reject() override;

    CDataStore m_store;
    QComboBox* m_cmbInterval = nullptr;
    QListWidget* m_lstFolders = nullptr;
    QCheckBox* m_chkRandom = nullptr;
    QCheckBox* m_chkSetupOnStart = nullptr;
    QCheckBox* m_chkStartOnBooting = nullptr;

private:
    void CreateControls();
    void LayOutControls();
    // Shows the editor's folder at `row` in the list there, selecting nothing.
    void InsertFolderRow(std::size_t row);
    // Tells the user when the autostart record is not what the box asked for.
    void TellAutoStartOutcome(murivo::SettingsEditor::AutoStartOutcome outcome);

    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_lblFolders = nullptr;
    QPushButton* m_btnAddFolder = nullptr;
    QPushButton* m_btnDeleteFolder = nullptr;
    QLabel* m_lblInterval = nullptr;
    QGroupBox* m_grpOptions = nullptr;
    QLabel* m_lnkHome = nullptr;
    QUrl m_homePage;
    bool m_bInitialized = false;
    // The folder list, the duplicate test and OK's steps, on m_store.
    murivo::SettingsEditor m_editor;

    static CSetWallPaperDlg* s_pOpenDlg;
};
