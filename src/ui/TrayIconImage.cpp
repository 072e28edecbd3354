#include "ui/TrayIconImage.h"

#include <QFile>
#include <QString>

namespace murivo {

std::unique_ptr<QIcon> LoadTrayIconImage() {
    auto icon = std::make_unique<QIcon>();
    for (int size : {32, 48, 128, 256}) {
        const QString path = QStringLiteral(":/icons/murivo-%1.png").arg(size);
        if (QFile::exists(path)) {
            icon->addFile(path, QSize(size, size));
        }
    }
    if (icon->isNull()) {
        return nullptr;
    }
    return icon;
}

} // namespace murivo
