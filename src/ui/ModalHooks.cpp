#include "ui/ModalHooks.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>

#include "text/TranslatedText.h"

namespace murivo {
namespace {
FolderChooserHook& FolderChooser() {
    static FolderChooserHook hook;
    return hook;
}
MessageBoxHook& MessageBox() {
    static MessageBoxHook hook;
    return hook;
}
UrlOpenerHook& UrlOpener() {
    static UrlOpenerHook hook;
    return hook;
}
} // namespace

void SetFolderChooserHook(FolderChooserHook hook) {
    FolderChooser() = std::move(hook);
}
void SetMessageBoxHook(MessageBoxHook hook) {
    MessageBox() = std::move(hook);
}
void SetUrlOpenerHook(UrlOpenerHook hook) {
    UrlOpener() = std::move(hook);
}

std::optional<QString> ChooseFolder(QWidget* owner, const QString& title) {
    if (FolderChooser())
        return FolderChooser()(owner, title);
    const QString folder = QFileDialog::getExistingDirectory(owner, title, QDir::homePath(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QMessageBox::StandardButton ShowMessage(QWidget* owner, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) {
    if (MessageBox())
        return MessageBox()(owner, text, buttons);
    QMessageBox box(icon, QString::fromUtf8(SourceText(TextId::kAppTitle)), text, buttons, owner);
    // Qt labels its standard buttons in English without its own translations, which the program
    // does not carry.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(Translated(TextId::kSettingsOk));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool IsWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool OpenUrl(const QUrl& url) {
    if (!IsWebAddress(url))
        return false;
    if (UrlOpener())
        return UrlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace murivo
