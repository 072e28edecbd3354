#include "app/UpdateSearch.h"

#include "ui/ModalHooks.h"

namespace murivo {

QUrl UpdateSearchAddress(const std::string& homePage) {
    QUrl url(QString::fromStdString(homePage), QUrl::StrictMode);
    if (!IsWebAddress(url))
        return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Set as decoded text: QUrl percent-encodes the Hangul and anything else a path may not hold.
    url.setPath(path + QStringLiteral("/search/배경"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace murivo
