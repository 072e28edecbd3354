#include "platform/qt/FileNames.h"

#include <QDir>

namespace murivo {

QByteArray StoredFolderName(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8();
}

QString ShownFolderName(const QByteArray& folder) {
    return QString::fromUtf8(folder);
}

QString ShownPath(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

} // namespace murivo
