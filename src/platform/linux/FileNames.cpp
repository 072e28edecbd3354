/*
 * Converts folder names and paths between Qt strings and the bytes the file system uses, through
 * QFile's encoding.
 */
#include "platform/qt/FileNames.h"

#include <QFile>

namespace murivo {

QByteArray StoredFolderName(const QString& path) {
    return QFile::encodeName(path);
}

QString ShownFolderName(const QByteArray& folder) {
    return QFile::decodeName(folder);
}

QString ShownPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace murivo
