#pragma once

#include <QCoreApplication>
#include <QString>

#include "text/TextTable.h"

namespace murivo {

// The text in the user's language: the translation installed at start-up (app/Translation.h), or
// the Korean text.
inline QString Translated(TextId id) {
    return QCoreApplication::translate(kTextContext, SourceText(id));
}

// The same for a text of the table held by its Korean source (a tray menu row's text).
inline QString TranslatedSource(const char* source) {
    return QCoreApplication::translate(kTextContext, source);
}

} // namespace murivo
