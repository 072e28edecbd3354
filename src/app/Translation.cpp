#include "app/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

#include "platform/UiLanguages.h"
#include "text/TextLanguage.h"

namespace murivo {

void InstallTranslation(QCoreApplication& app) {
    if (TextLanguageFor(UserUiLanguages()) != TextLanguage::kEnglish)
        return;
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/i18n/murivo_en.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // a program built without the translation tools
}

} // namespace murivo
