#include "ui/SetWallPaperDlg.h"

#include <QCoreApplication>

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/AutoStart.h"
#include "platform/qt/FileNames.h"
#include "settings/IniLocation.h"
#include "settings/IntervalTable.h"
#include "settings/PlatformSettings.h"
#include "text/TranslatedText.h"
#include "ui/AccessibleControls.h"
#include "ui/DialogUnits.h"
#include "ui/ModalHooks.h"

// Set only while DoModal runs; null means that no settings dialog is in its loop.
CSetWallPaperDlg* CSetWallPaperDlg::s_pOpenDlg = nullptr;

namespace {
using murivo::TextId;
using murivo::Translated;

// The interval labels are stored in Korean; the list shows them in the user's language.
QString IntervalText(const char* label) {
    // A label without a translation comes back unchanged, so the Korean text is the fallback.
    return QCoreApplication::translate(murivo::kIntervalLabelContext, label);
}

// The stored label for what the field shows, in any of the two languages; text that names no
// interval stays as it is.
std::string IntervalLabelOf(const QString& shown) {
    // Compares against the translated text of every row, the unlisted ones too, so a typed
    // interval that the list does not offer is still recognised.
    for (const murivo::IntervalRow& row : murivo::IntervalRows()) {
        if (shown == IntervalText(row.label))
            return row.label;
    }
    // A Korean label typed while the list is in another language matches no translation and ends
    // here, but it already is the stored form.
    return shown.toStdString();
}

// Why the folder cannot be added, or an empty text when it can.
QString FolderNameRefusal(murivo::FolderNameProblem problem) {
    switch (problem) {
    case murivo::FolderNameProblem::kNone:
        return {};
    case murivo::FolderNameProblem::kLineBreak:
        return Translated(TextId::kFolderNameLineBreak);
    case murivo::FolderNameProblem::kEdgeBlank:
        return Translated(TextId::kFolderNameEdgeBlank);
    case murivo::FolderNameProblem::kNul:
        return Translated(TextId::kFolderNameNul);
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new problem has no text here.
    return {};
}

// Words the store's last save error for the message box. An error of kind kNone gets the general
// write-failed text, so the message never lacks a reason.
QString SaveFailureReason(const murivo::ProfileError& error) {
    QString reason;
    switch (error.kind) {
    case murivo::ProfileError::Kind::kNone:
    case murivo::ProfileError::Kind::kWriteFailed:
        reason = Translated(TextId::kSaveWriteFailed);
        break;
    case murivo::ProfileError::Kind::kNotAFile:
        reason = Translated(TextId::kSaveNotAFile);
        break;
    case murivo::ProfileError::Kind::kUnreadable:
        reason = Translated(TextId::kSaveUnreadable);
        break;
    case murivo::ProfileError::Kind::kTooLarge:
        reason = Translated(TextId::kSaveTooLarge);
        break;
    case murivo::ProfileError::Kind::kReadOnly:
        reason = Translated(TextId::kSaveReadOnly);
        break;
    case murivo::ProfileError::Kind::kBadValue:
        reason = Translated(TextId::kSaveBadValue);
        break;
    }
    // Zero means there is no system error to add. Otherwise the system's own words follow in
    // brackets, such as " (Permission denied)" for EACCES.
    if (error.systemError != 0)
        reason +=
            QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error.systemError)));
    return reason;
}

// The sorted list orders like a desktop's list box: by the user's collation, ignoring letter case.
// The C locale knows no collation, so the program's own language stands in for it.
const QCollator& FolderCollator() {
    // Built once, on the first comparison; a later change of the default locale does not reorder
    // anything.
    static const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Korean, QLocale::SouthKorea);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Strict order for the insertion place: collation first; names that collate equal keep a fixed
// order by their bytes.
bool SortsBefore(const QString& a, const QByteArray& aBytes, const QString& b,
                 const QByteArray& bBytes) {
    // Two names that differ only in letter case compare as 0 here, and without the byte comparison
    // below neither would have a definite place.
    const int order = FolderCollator().compare(a, b);
    if (order != 0)
        return order < 0;
    return aBytes < bBytes;
}

// Takes the length from the string, so a NUL byte inside a name does not cut it short.
QByteArray BytesOf(const std::string& folder) {
    return QByteArray(folder.data(), static_cast<qsizetype>(folder.size()));
}

// The order handed to the editor in the constructor. It compares the names as the list shows them,
// so the rows look sorted to the user, and falls back on the stored bytes for ties.
bool FolderSortsBefore(const std::string& a, const std::string& b) {
    const QByteArray aBytes = BytesOf(a);
    const QByteArray bBytes = BytesOf(b);
    return SortsBefore(murivo::ShownFolderName(aBytes), aBytes, murivo::ShownFolderName(bBytes),
                       bBytes);
}

// The two actions the editor can call to set or clear the autostart record. The executable's path
// is looked up when the record is written, not when the dialog is made.
murivo::SettingsEditor::AutoStartRecord SessionAutoStart() {
    return {[] { return murivo::RegisterAutoStart(murivo::ExecutablePath()); },
            [] { return murivo::UnregisterAutoStart(); }};
}

QUrl HomePageOf(const std::filesystem::path& iniFile) {
    const murivo::PlatformSettings platform = murivo::PlatformSettings::Load(iniFile);
    const QUrl configured(QString::fromStdString(platform.homePage), QUrl::StrictMode);
    if (murivo::IsWebAddress(configured))
        return configured;
    return QUrl(QString::fromLatin1(murivo::PlatformSettings::kDefaultHomePage));
}
// The interval box: the listed labels to choose from, any label to type.
QComboBox* MakeIntervalBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("IDC_CMB_INTERVAL"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // typed text is read, never listed
    box->setCompleter(nullptr);
    // An unlisted label ("1초") is reached only by typing it.
    for (const murivo::IntervalRow& row : murivo::IntervalRows()) {
        if (row.listed)
            box->addItem(IntervalText(row.label));
    }
    return box;
}

// The home page as a link that the dialog opens itself, by mouse or keyboard.
QLabel* MakeHomeLink(QWidget* parent, const QString& address) {
    auto* link = new QLabel(parent);
    link->setObjectName(QStringLiteral("IDC_LINK_HOME"));
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setOpenExternalLinks(false);
    link->setFocusPolicy(Qt::StrongFocus);
    return link;
}

} // namespace

// The editor is given m_store, which is declared before it in the class and is therefore
// constructed first and destroyed last. Keep that order of members.
CSetWallPaperDlg::CSetWallPaperDlg(QWidget* parent)
    : QDialog(parent), m_editor(m_store, &FolderSortsBefore, SessionAutoStart()) {
    setWindowTitle(Translated(TextId::kSettingsTitle));
    // A fixed frame with a close button only: no resizing, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Must come before LayOutControls, which measures texts with this font; the child controls
    // inherit it.
    setFont(murivo::DialogUnits::TemplateFont());
    // CreateControls writes this address into the link, so it has to be known by then.
    m_homePage = HomePageOf(m_store.GetIniPath());
    CreateControls();
    LayOutControls();
}

// Clears the pointer if it still names this dialog, so that OpenInstance cannot return a destroyed
// object.
CSetWallPaperDlg::~CSetWallPaperDlg() {
    if (s_pOpenDlg == this)
        s_pOpenDlg = nullptr;
}

CSetWallPaperDlg* CSetWallPaperDlg::OpenInstance() {
    return s_pOpenDlg;
}

// Remembers the dialog that was registered before and puts it back afterwards, so a nested run
// does not make the outer one look closed.
int CSetWallPaperDlg::DoModal() {
    CSetWallPaperDlg* outer = s_pOpenDlg;
    s_pOpenDlg = this;
    const int result = exec();
    s_pOpenDlg = outer;
    return result;
}

void CSetWallPaperDlg::CreateControls() {
    // Template order, which is also the tab order.
    m_btnOk = new QPushButton(Translated(TextId::kSettingsOk), this);
    m_btnOk->setObjectName(QStringLiteral("IDOK"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(Translated(TextId::kSettingsCancel), this);
    m_btnCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_lblFolders = new QLabel(Translated(TextId::kSettingsFolders), this);
    m_lstFolders = new QListWidget(this);
    m_lstFolders->setObjectName(QStringLiteral("IDC_LIST_FOLDERS"));
    m_lstFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstFolders->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstFolders->setTextElideMode(Qt::ElideMiddle);
    m_lstFolders->setUniformItemSizes(true);
    m_btnAddFolder = new QPushButton(Translated(TextId::kSettingsAddFolder), this);
    m_btnAddFolder->setObjectName(QStringLiteral("IDC_BTN_ADD_FOLDER"));
    m_btnDeleteFolder = new QPushButton(Translated(TextId::kSettingsDeleteFolder), this);
    m_btnDeleteFolder->setObjectName(QStringLiteral("IDC_BTN_DELETE_FOLDER"));
    m_chkStartOnBooting = new QCheckBox(Translated(TextId::kSettingsStartOnBooting), this);
    m_chkStartOnBooting->setObjectName(QStringLiteral("IDC_CHK_START_ON_BOOTING"));
    m_cmbInterval = MakeIntervalBox(this);
    m_lblInterval = new QLabel(Translated(TextId::kSettingsInterval), this);
    m_grpOptions = new QGroupBox(Translated(TextId::kSettingsOptions), this);
    m_lnkHome = MakeHomeLink(this, m_homePage.toString());
    m_chkRandom = new QCheckBox(Translated(TextId::kSettingsRandom), this);
    m_chkRandom->setObjectName(QStringLiteral("IDC_CHK_RANDOM"));
    m_chkSetupOnStart = new QCheckBox(Translated(TextId::kSettingsSetupOnStart), this);
    m_chkSetupOnStart->setObjectName(QStringLiteral("IDC_CHK_SETUP_ON_START"));

    // A screen reader names the list and the combo box by their labels.
    m_lblFolders->setBuddy(m_lstFolders);
    murivo::SetAccessibleTexts(*m_lstFolders, m_lblFolders->text(), QString());
    m_lblInterval->setBuddy(m_cmbInterval);
    murivo::SetAccessibleTexts(*m_cmbInterval, m_lblInterval->text(), QString());
    murivo::NameComboByLabel(*m_cmbInterval);
    murivo::PresentAsLink(*m_lnkHome);

    // The frame is drawn under the controls it surrounds and takes no clicks from them.
    m_grpOptions->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_grpOptions->lower();

    QWidget* previous = nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_btnOk, m_btnCancel, m_lstFolders, m_btnAddFolder, m_btnDeleteFolder,
             m_chkStartOnBooting, m_cmbInterval, m_lnkHome, m_chkRandom, m_chkSetupOnStart}) {
        if (previous != nullptr)
            setTabOrder(previous, w);
        previous = w;
    }

    connect(m_btnOk, &QPushButton::clicked, this, &CSetWallPaperDlg::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSetWallPaperDlg::OnBnClickedCancel);
    connect(m_btnAddFolder, &QPushButton::clicked, this, &CSetWallPaperDlg::OnBnClickedAddFolder);
    connect(m_btnDeleteFolder, &QPushButton::clicked, this,
            &CSetWallPaperDlg::OnBnClickedDeleteFolder);
    connect(m_lnkHome, &QLabel::linkActivated, this, &CSetWallPaperDlg::OnNMClickHomeLink);
}

void CSetWallPaperDlg::LayOutControls() {
    struct Place {
        QWidget* widget;
        QRect units;
        QSize need; // what its text needs; zero where nothing can be clipped
    };
    const QFontMetrics metrics(font());
    const int indicator =
        std::max(style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this), metrics.height());
    auto checkNeed = [&](QCheckBox* box) { return QSize(box->sizeHint().width(), indicator); };
    auto buttonNeed = [&](QPushButton* button) {
        return QSize(button->sizeHint().width(), metrics.height());
    };
    int longest = 0;
    for (int i = 0; i < m_cmbInterval->count(); ++i)
        longest = std::max(longest, metrics.horizontalAdvance(m_cmbInterval->itemText(i)));
    QStyleOptionComboBox comboOption;
    comboOption.initFrom(m_cmbInterval);
    comboOption.editable = true;
    const QSize comboNeed = style()->sizeFromContents(
        QStyle::CT_ComboBox, &comboOption, QSize(longest, metrics.height()), m_cmbInterval);

    // Dialog units of the dialog template IDD_SETWALLPAPER_DIALOG (130); the combo's height is the
    // drop-down's, not the field's.
    const std::vector<Place> places = {
        {m_btnOk, {160, 180, 50, 14}, buttonNeed(m_btnOk)},
        {m_btnCancel, {220, 180, 50, 14}, buttonNeed(m_btnCancel)},
        {m_lblFolders, {7, 7, 137, 8}, m_lblFolders->sizeHint()},
        {m_lstFolders, {7, 17, 263, 81}, {}},
        {m_btnAddFolder, {167, 103, 50, 14}, buttonNeed(m_btnAddFolder)},
        {m_btnDeleteFolder, {220, 103, 50, 14}, buttonNeed(m_btnDeleteFolder)},
        {m_chkStartOnBooting, {132, 159, 97, 10}, checkNeed(m_chkStartOnBooting)},
        {m_cmbInterval, {168, 142, 80, 60}, {comboNeed.width(), 0}},
        {m_lblInterval, {132, 146, 31, 8}, m_lblInterval->sizeHint()},
        {m_grpOptions, {7, 127, 263, 48}, {m_grpOptions->minimumSizeHint().width(), 0}},
        {m_lnkHome, {7, 180, 145, 14}, m_lnkHome->sizeHint()},
        {m_chkRandom, {14, 159, 48, 10}, checkNeed(m_chkRandom)},
        {m_chkSetupOnStart, {14, 141, 90, 10}, checkNeed(m_chkSetupOnStart)},
    };

    // Where a text would not fit its rectangle, the whole of IDD_SETWALLPAPER_DIALOG grows in
    // proportion, so the arrangement stays as designed.
    murivo::DialogUnits units(font());
    for (const Place& place : places) {
        units.FitWidth(place.need.width(), place.units.width());
        units.FitHeight(place.need.height(), place.units.height());
    }
    for (const Place& place : places) {
        const QRect& u = place.units;
        QRect rect = units.Rect(u.x(), u.y(), u.width(), u.height());
        if (place.widget == m_cmbInterval) {
            const int field = m_cmbInterval->sizeHint().height();
            m_cmbInterval->setMaxVisibleItems(
                std::max(1, (rect.height() - field) / std::max(1, metrics.height())));
            rect.setHeight(field);
        }
        place.widget->setGeometry(rect);
    }
    // The template puts the label for a taller field than Qt's: it goes on the field's middle.
    QRect label = m_lblInterval->geometry();
    label.moveCenter({label.center().x(), m_cmbInterval->geometry().center().y()});
    m_lblInterval->setGeometry(label);
    setFixedSize(units.X(277), units.Y(201));
}

void CSetWallPaperDlg::setVisible(bool visible) {
    // Runs once, before the first showing, so the controls are filled when the window appears.
    // Showing the dialog again keeps what the user has changed.
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CSetWallPaperDlg::OnInitDialog() {
    // Comes first: the folder rows and the values read from m_store below depend on it.
    m_editor.Load();
    m_lstFolders->clear();
    for (std::size_t row = 0; row < m_editor.Folders().size(); ++row)
        InsertFolderRow(row);
    std::string label;
    m_store.GetIntervalLabel(label);
    // A type without an entry of its own (11, or none at all) shows an empty field, and OK then
    // keeps the stored type.
    const int index =
        label.empty() ? -1
                      : m_cmbInterval->findText(IntervalText(label.c_str()), Qt::MatchStartsWith);
    // The combo box made its first item current when the items were added, so -1 has to be set or
    // the field would suggest an interval that is not stored.
    m_cmbInterval->setCurrentIndex(index);
    // Also true for a stored label that no listed item begins with.
    if (index < 0)
        m_cmbInterval->setEditText(QString());
    m_chkRandom->setChecked(m_store.m_bRandom);
    m_chkStartOnBooting->setChecked(m_store.m_bStartOnBooting);
    m_chkSetupOnStart->setChecked(m_store.m_bSetupOnStart);
}

// The list must already match the editor in all other rows. If the editor puts a new folder
// between rows 0 and 1, it reports row 1, and the item goes in at 1 and moves the rest down.
void CSetWallPaperDlg::InsertFolderRow(std::size_t row) {
    const QString text = murivo::ShownFolderName(BytesOf(m_editor.Folders().at(row)));
    auto* item = new QListWidgetItem(text);
    item->setToolTip(text);
    // The list widget owns the item from here on.
    m_lstFolders->insertItem(static_cast<int>(row), item);
}

bool CSetWallPaperDlg::BrowseForFolder(QString& path, QWidget* owner) {
    const std::optional<QString> chosen =
        murivo::ChooseFolder(owner, Translated(TextId::kBrowseTitle));
    if (!chosen) {
        // Cancelling empties the path, while an empty choice leaves it as it was; callers should
        // go by the return value.
        path.clear();
        return false;
    }
    if (chosen->isEmpty())
        return false;
    path = *chosen;
    return true;
}

void CSetWallPaperDlg::OnBnClickedAddFolder() {
    QString path;
    if (!BrowseForFolder(path, this) || path.isEmpty())
        return;
    const QByteArray folder = murivo::StoredFolderName(path);
    // Passing the length keeps an embedded NUL in the name, so AddFolder sees the whole name and
    // can refuse it.
    const murivo::SettingsEditor::AddResult added =
        m_editor.AddFolder(std::string(folder.constData(), static_cast<size_t>(folder.size())));
    switch (added.outcome) {
    case murivo::SettingsEditor::AddOutcome::kNameRefused:
        murivo::ShowMessage(this, FolderNameRefusal(added.problem));
        break;
    case murivo::SettingsEditor::AddOutcome::kAlreadyListed:
        murivo::ShowMessage(this, Translated(TextId::kFolderAlreadyListed));
        break;
    case murivo::SettingsEditor::AddOutcome::kAdded:
        // Only an accepted folder gets a row, at the place the editor chose by FolderSortsBefore.
        InsertFolderRow(added.row);
        break;
    }
}

void CSetWallPaperDlg::OnBnClickedDeleteFolder() {
    // Single selection allows one item at most; with none selected the button does nothing.
    const QList<QListWidgetItem*> selected = m_lstFolders->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_lstFolders->row(selected.first());
    // The same row goes from the editor and from the list, which keeps their numbering equal.
    m_editor.RemoveFolder(static_cast<std::size_t>(row));
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete m_lstFolders->takeItem(row);
}

void CSetWallPaperDlg::OnBnClickedOk() {
    murivo::SettingsEditor::Choices choices;
    choices.intervalLabel = IntervalLabelOf(m_cmbInterval->currentText());
    choices.random = m_chkRandom->isChecked();
    choices.setupOnStart = m_chkSetupOnStart->isChecked();
    choices.startOnBooting = m_chkStartOnBooting->isChecked();
    // The choices are applied before Save is called, and the autostart message appears whether or
    // not the save then succeeds. Pressing OK again after a failed save applies them once more.
    TellAutoStartOutcome(m_editor.Apply(choices));
    if (!m_editor.Save()) {
        // The dialog stays open with the user's choices: OK again, or Cancel.
        const std::filesystem::path file = m_store.GetIniPath();
        const QString shown = murivo::ShownPath(file);
        // Both texts go into one arg call, so a "%2" in the file's path is not taken for the place
        // of the reason.
        murivo::ShowMessage(this,
                            Translated(TextId::kSettingsNotSaved)
                                .arg(shown, SaveFailureReason(m_store.m_saveError)),
                            QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}

// A record that could not be written is stored as off, one that could not be removed as on; the
// user is told either way.
void CSetWallPaperDlg::TellAutoStartOutcome(murivo::SettingsEditor::AutoStartOutcome outcome) {
    switch (outcome) {
    case murivo::SettingsEditor::AutoStartOutcome::kAsChosen:
        break;
    case murivo::SettingsEditor::AutoStartOutcome::kNotSet:
        murivo::ShowMessage(this, Translated(TextId::kAutoStartNotSet));
        break;
    case murivo::SettingsEditor::AutoStartOutcome::kNotCleared:
        murivo::ShowMessage(this, Translated(TextId::kAutoStartNotCleared));
        break;
    }
}

void CSetWallPaperDlg::OnBnClickedCancel() {
    // Names the base class on purpose: a plain reject() would call the override below, which calls
    // this method again without end.
    QDialog::reject();
}

// Qt sends Esc and the window's close button here, so they end the dialog the same way as the
// Cancel button.
void CSetWallPaperDlg::reject() {
    OnBnClickedCancel();
}

// Opens the stored URL and not the text that the signal carries, so escaping and display form have
// no effect on it.
void CSetWallPaperDlg::OnNMClickHomeLink() {
    murivo::OpenUrl(m_homePage);
}
