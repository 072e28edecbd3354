#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// The program's texts are Korean; an English translation ships with it (res/translations). The
// user's UI languages are read in order of preference: the first one that is Korean or has a
// translation decides, and no such language (C, POSIX, or only languages without a translation)
// leaves the Korean texts.
namespace murivo {

// The translation to load for these UI languages ("en"), or an empty text for the Korean texts.
QString TranslationFor(const QStringList& uiLanguages);

// Installs the translation for the user's UI languages into the application, if one applies.
// The translator belongs to the application.
void InstallTranslation(QCoreApplication& app);

} // namespace murivo
