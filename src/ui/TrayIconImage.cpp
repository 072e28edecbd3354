#include "ui/TrayIconImage.h"

#include <QFile>
#include <QString>

#include "platform/DesktopEntryFile.h"

namespace murivo {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/icons/murivo-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

std::unique_ptr<QIcon> LoadTrayIconImage() {
    const QIcon own = ProgramIcon();
    if (own.isNull())
        return nullptr;
    const QString name =
        QString::fromLatin1(kDesktopAppId.data(), static_cast<int>(kDesktopAppId.size()));
    return std::make_unique<QIcon>(QIcon::fromTheme(name, own));
}

} // namespace murivo
