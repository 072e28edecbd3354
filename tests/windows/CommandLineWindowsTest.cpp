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
        {"/Register", Shell::kAppRegister, false, false},
        {"/REGSERVER", Shell::kAppRegister, false, false},
        {"-regserver", Shell::kAppRegister, false, false},
        {"/Unregister", Shell::kAppUnregister, false, false},
        {"-UnregServer", Shell::kAppUnregister, false, false},
        {"/unregserver", Shell::kAppUnregister, false, false},
        {"/Embedding", Shell::kFileNew, true, false},
        {"-EMBEDDING", Shell::kFileNew, true, false},
        {"/Automation", Shell::kFileNew, false, true},
        {"-automation", Shell::kFileNew, false, true},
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
