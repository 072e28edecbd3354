// The core's log rules against Qt's own reading of the same QT_LOGGING_RULES.

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>

#include <string>

#include "log/Log.h"

namespace {

using murivo::LogLevel;

struct Named {
    const char* name;
    LogLevel shownFrom;
    QtMsgType qtShownFrom;
};

TEST(LogRules, ShowWhatQtShowsForTheSameRules) {
    const char* const rules[] = {
        "",
        "murivo.settings=false",
        "murivo.settings=true",
        "murivo.*=true",
        "murivo.*=true;murivo.list=false",
        "murivo.list=false;murivo.*=true",
        "*.list=true",
        "*list=false",
        "*.a=true",
        "*a=false",
        "*ett*=true",
        "**=true",
        "*=false",
        "murivo.sett*gs=true",
        "*=true;murivo.settings.warning=false;murivo.settings.info=false",
        "murivo.settings.debug=true",
        "murivo.settings.critical=false",
        ".debug=true",
        "=true",
        "murivo.settings=TRUE",
        "murivo.settings=1",
        "murivo.settings==true",
        "murivo.settings",
        "  murivo.settings . info  =  true  ",
        " murivo.settings.info = true ",
        "[Other]\nmurivo.settings=false",
        "[Other]\nmurivo.list=true\n[ rules ]\nmurivo.settings=false",
        "[RULES]\nmurivo.list.info=true",
        "\n\nmurivo.*.info=true\n",
        "murivo.wallpaper*=true;murivo.list=true",
    };
    const Named names[] = {
        {"murivo.settings", LogLevel::kWarning, QtWarningMsg},
        {"murivo.list", LogLevel::kWarning, QtWarningMsg},
        {"murivo.instance", LogLevel::kInfo, QtInfoMsg},
        {"a.b.a", LogLevel::kDebug, QtDebugMsg},
    };
    for (const char* text : rules) {
        // QT_LOGGING_RULES takes ';' where the rules' text takes line breaks.
        QLoggingCategory::setFilterRules(QString::fromUtf8(text).replace(u';', u'\n'));
        for (const Named& named : names) {
            const QLoggingCategory qt(named.name, named.qtShownFrom);
            const murivo::LogCategory ours{named.name, named.shownFrom};
            SCOPED_TRACE(std::string("rules '") + text + "', " + named.name);
            EXPECT_EQ(murivo::LogRulesShow(text, ours, LogLevel::kDebug), qt.isDebugEnabled());
            EXPECT_EQ(murivo::LogRulesShow(text, ours, LogLevel::kInfo), qt.isInfoEnabled());
            EXPECT_EQ(murivo::LogRulesShow(text, ours, LogLevel::kWarning), qt.isWarningEnabled());
        }
    }
    QLoggingCategory::setFilterRules(QString());
}

} // namespace
