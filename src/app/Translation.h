#pragma once

class QCoreApplication;

// The program's texts are Korean; an English translation ships with it (res/translations). The
// language comes from the user's UI languages (text/TextLanguage.h), read as the start-up reads
// them for --help.
namespace murivo {

// Installs the English translation into the application when the user's languages ask for it.
// The translator belongs to the application.
void InstallTranslation(QCoreApplication& app);

} // namespace murivo
