#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Shell = CCommandLineInfo::ShellCommand;

TEST(CommandLine, SwitchesInAnyCaseWithOneOrTwoDashes) {
    struct Case {
        std::vector<std::string> args;
        Shell shell;
        bool embedded, automated, list, help, version;
    } cases[] = {
        {{}, Shell::FileNew, false, false, false, false, false},
        {{"--register"}, Shell::AppRegister, false, false, false, false, false},
        {{"-RegServer"}, Shell::AppRegister, false, false, false, false, false},
        {{"--UNREGISTER"}, Shell::AppUnregister, false, false, false, false, false},
        {{"-unregserver"}, Shell::AppUnregister, false, false, false, false, false},
        {{"--Embedding"}, Shell::FileNew, true, false, false, false, false},
        {{"-automation"}, Shell::FileNew, false, true, false, false, false},
        {{"--list"}, Shell::FileNew, false, false, true, false, false},
        {{"-HELP"}, Shell::FileNew, false, false, false, true, false},
        {{"--version", "--list"}, Shell::FileNew, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        CCommandLineInfo info = ParseCommandLine(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(info.m_strError.empty()) << shown;
        EXPECT_EQ(info.m_nShellCommand, c.shell) << shown;
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << shown;
        EXPECT_EQ(info.m_bRunAutomated, c.automated) << shown;
        EXPECT_EQ(info.m_bList, c.list) << shown;
        EXPECT_EQ(info.m_bHelp, c.help) << shown;
        EXPECT_EQ(info.m_bVersion, c.version) << shown;
    }
}

TEST(CommandLine, ASlashStartsASwitchOnlyOnWindows) {
    CCommandLineInfo info = ParseCommandLine({"/Register"});
#ifdef _WIN32
    EXPECT_TRUE(info.m_strError.empty());
    EXPECT_EQ(info.m_nShellCommand, Shell::AppRegister);
#else
    EXPECT_FALSE(info.m_strError.empty()); // a path, which the program takes no place for
    EXPECT_EQ(info.m_nShellCommand, Shell::FileNew);
#endif
}

TEST(CommandLine, ConfigTakesTheNextWordOrAnEqualsValue) {
    CCommandLineInfo spaced = ParseCommandLine({"--config", "/tmp/a b/--list.ini", "--list"});
    EXPECT_TRUE(spaced.m_bHasConfig);
    EXPECT_EQ(spaced.m_strConfigFile, "/tmp/a b/--list.ini");
    EXPECT_TRUE(spaced.m_bList);
    CCommandLineInfo joined = ParseCommandLine({"-CONFIG=x=y.ini"});
    EXPECT_EQ(joined.m_strConfigFile, "x=y.ini");
}

TEST(CommandLine, WhatItDoesNotUnderstandIsAnError) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"file.jpg"}, {"--config"}, {"-"},
                                               {"--list=1"}, {"--"}}) {
        EXPECT_FALSE(ParseCommandLine(args).m_strError.empty()) << args[0];
    }
}

} // namespace

namespace {

using Verb = CCommandLineInfo::Verb;

TEST(CommandLine, EachCommandForTheRunningProgram) {
    const struct {
        std::vector<std::string> args;
        Verb verb;
        const char* sent;
    } cases[] = {
        {{}, Verb::None, ""},
        {{"--next"}, Verb::Next, "next"},
        {{"-PREVIOUS"}, Verb::Previous, "previous"},
        {{"--pause", "--config", "a.ini"}, Verb::Pause, "pause"},
        {{"--settings"}, Verb::Settings, "settings"},
        {{"--Navigate"}, Verb::Navigate, "navigate"},
        {{"--quit", "--quit"}, Verb::Quit, "quit"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        const CCommandLineInfo info = ParseCommandLine(c.args);
        EXPECT_TRUE(info.m_strError.empty()) << shown << ": " << info.m_strError;
        EXPECT_EQ(info.m_nVerb, c.verb) << shown;
        EXPECT_STREQ(VerbName(info.m_nVerb), c.sent) << shown;
    }
}

TEST(CommandLine, ACommandTakesNoOtherActionAlongside) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--next", "--previous"}, {"--quit", "--list"}, {"--register", "--pause"},
             {"--settings", "--embedding"}, {"--next=1"}}) {
        EXPECT_FALSE(ParseCommandLine(args).m_strError.empty()) << args[0] << " " << args.back();
    }
}

} // namespace
