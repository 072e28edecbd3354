#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Shell = murivo::CommandLineInfo::ShellCommand;

TEST(CommandLineWindows, ThePlatformsSwitchWordsWithSlashOrDashInAnyCase) {
    struct Case {
        const char* word;
        Shell shell;
        bool embedded, automated;
    } cases[] = {
        {"/Register", Shell::AppRegister, false, false},
        {"/REGSERVER", Shell::AppRegister, false, false},
        {"-regserver", Shell::AppRegister, false, false},
        {"/Unregister", Shell::AppUnregister, false, false},
        {"-UnregServer", Shell::AppUnregister, false, false},
        {"/unregserver", Shell::AppUnregister, false, false},
        {"/Embedding", Shell::FileNew, true, false},
        {"-EMBEDDING", Shell::FileNew, true, false},
        {"/Automation", Shell::FileNew, false, true},
        {"-automation", Shell::FileNew, false, true},
    };
    for (const Case& c : cases) {
        murivo::CommandLineInfo info = murivo::ParseCommandLine({c.word});
        EXPECT_TRUE(info.m_error.empty()) << c.word;
        EXPECT_EQ(info.m_shellCommand, c.shell) << c.word;
        EXPECT_EQ(info.m_runEmbedded, c.embedded) << c.word;
        EXPECT_EQ(info.m_runAutomated, c.automated) << c.word;
    }
    for (const char* word : {"/", "/Bogus", "C:\\pictures", "//register"})
        EXPECT_FALSE(murivo::ParseCommandLine({word}).m_error.empty()) << word;
}

} // namespace
