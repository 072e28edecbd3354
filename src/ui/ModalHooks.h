#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

// The desktop's modal pieces that dialogs and tray commands use: the folder chooser, the message
// box and the URL handler. Tests replace them with hooks that answer at once.
namespace murivo {

using FolderChooserHook =
    std::function<std::optional<QString>(QWidget* owner, const QString& title)>;
using MessageBoxHook = std::function<QMessageBox::StandardButton(
    QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons)>;
using UrlOpenerHook = std::function<bool(const QUrl& url)>;

// An empty hook puts the desktop's own piece back.
void SetFolderChooserHook(FolderChooserHook hook);
void SetMessageBoxHook(MessageBoxHook hook);
void SetUrlOpenerHook(UrlOpenerHook hook);

// The chosen folder's absolute path; nothing when the user cancelled.
std::optional<QString> ChooseFolder(QWidget* owner, const QString& title);

// A modal message box owned by `owner`, captioned with the program's name.
QMessageBox::StandardButton ShowMessage(QWidget* owner, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon);

// Whether an address may leave the program: http or https with a host, nothing else.
bool IsWebAddress(const QUrl& url);
// Hands a web address to the desktop's URL handler; anything else is refused (false).
bool OpenUrl(const QUrl& url);

} // namespace murivo
