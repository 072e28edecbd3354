#include <gtest/gtest.h>

#include "core/CommandLine.h"

#include <string>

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

// What --help says registering does is what it does here: the AppID keys, no desktop entry.
TEST(CommandLineWindows, HelpDescribesTheRegistrationOfThisSystem) {
    const struct {
        murivo::TextLanguage language;
        const char* appId;
        const char* desktopEntry;
    } cases[] = {
        {murivo::TextLanguage::kEnglish, "AppID keys", "desktop entry"},
        {murivo::TextLanguage::kKorean, "AppID 키", "데스크톱 항목"},
    };
    for (const auto& c : cases) {
        const std::string usage = murivo::UsageText(c.language);
        EXPECT_NE(usage.find(c.appId), std::string::npos) << usage;
        EXPECT_EQ(usage.find(c.desktopEntry), std::string::npos) << usage;
        EXPECT_NE(usage.find("--embedding"), std::string::npos) << usage;
    }
}

} // namespace
