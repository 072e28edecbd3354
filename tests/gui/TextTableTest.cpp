#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "settings/IntervalTable.h"
#include "text/TextTable.h"

namespace {

// The %1, %2, ... a text fills in with QString::arg, in order.
QStringList Placeholders(const QString& text) {
    QStringList found;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        found << match.captured();
    return found;
}

// Every text the program translates has an English text in the shipped translation, under the
// context the program looks it up with and with the same placeholders; the resource strings stay
// as they are.
TEST(TextTable, TheEnglishTranslationCoversEveryTranslatedText) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/murivo_en.qm")));
    for (const murivo::TextRow& row : murivo::TextRows()) {
        const QString source = QString::fromUtf8(row.source);
        const QString translated = english.translate(murivo::kTextContext, row.source);
        if (row.resourceId != 0) {
            EXPECT_TRUE(translated.isEmpty()) << row.source;
            continue;
        }
        EXPECT_FALSE(translated.isEmpty()) << row.source;
        EXPECT_EQ(Placeholders(translated), Placeholders(source)) << row.source;
    }
    for (const murivo::IntervalRow& row : murivo::IntervalRows())
        EXPECT_FALSE(english.translate(murivo::kIntervalLabelContext, row.label).isEmpty())
            << row.label;
}

} // namespace
