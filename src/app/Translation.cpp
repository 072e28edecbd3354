#include "app/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace murivo {
namespace {

QString QmFile(const QString& language) {
    return QStringLiteral(":/i18n/murivo_%1.qm").arg(language);
}

} // namespace

QString TranslationFor(const QStringList& uiLanguages) {
    for (const QString& tag : uiLanguages) {
        const QLocale locale(tag);
        if (locale.language() == QLocale::Korean || locale.language() == QLocale::C)
            return {};
        const QString language = QLocale::languageToCode(locale.language());
        if (QFile::exists(QmFile(language)))
            return language;
    }
    return {};
}

void InstallTranslation(QCoreApplication& app) {
    const QString language = TranslationFor(QLocale::system().uiLanguages());
    if (language.isEmpty())
        return;
    auto* translator = new QTranslator(&app);
    if (translator->load(QmFile(language)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace murivo
