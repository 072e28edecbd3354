#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace murivo {

// A folder as the settings store keeps it: the file system's bytes on Linux; on Windows UTF-8
// (Qt's 8-bit file names are in the ANSI code page there, which cannot hold every name) with
// backslashes.
QByteArray StoredFolderName(const QString& path);
// The text that shows a folder the store keeps.
QString ShownFolderName(const QByteArray& folder);
// The text that shows a path of the system.
QString ShownPath(const std::filesystem::path& path);

} // namespace murivo
