#include <gtest/gtest.h>

#include "core/CommandLine.h"

namespace {

using Shell = murivo::CommandLineInfo::ShellCommand;

TEST(CommandLine, SwitchesInAnyCaseWithOneOrTwoDashes) {
    struct Case {
        std::vector<std::string> args;
        Shell shell;
        bool embedded, automated, list, help, version;
    } cases[] = {
        {{}, Shell::kFileNew, false, false, false, false, false},
        {{"--register"}, Shell::kAppRegister, false, false, false, false, false},
        {{"-RegServer"}, Shell::kAppRegister, false, false, false, false, false},
        {{"--UNREGISTER"}, Shell::kAppUnregister, false, false, false, false, false},
        {{"-unregserver"}, Shell::kAppUnregister, false, false, false, false, false},
        {{"--Embedding"}, Shell::kFileNew, true, false, false, false, false},
        {{"-automation"}, Shell::kFileNew, false, true, false, false, false},
        {{"--list"}, Shell::kFileNew, false, false, true, false, false},
        {{"-HELP"}, Shell::kFileNew, false, false, false, true, false},
        {{"-h"}, Shell::kFileNew, false, false, false, true, false},
        {{"--H"}, Shell::kFileNew, false, false, false, true, false},
        {{"--version", "--list"}, Shell::kFileNew, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        murivo::CommandLineInfo info = murivo::ParseCommandLine(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(info.m_error.empty()) << shown;
        EXPECT_EQ(info.m_shellCommand, c.shell) << shown;
        EXPECT_EQ(info.m_runEmbedded, c.embedded) << shown;
        EXPECT_EQ(info.m_runAutomated, c.automated) << shown;
        EXPECT_EQ(info.m_list, c.list) << shown;
        EXPECT_EQ(info.m_help, c.help) << shown;
        EXPECT_EQ(info.m_version, c.version) << shown;
    }
}

TEST(CommandLine, ASlashStartsASwitchOnlyOnWindows) {
    murivo::CommandLineInfo info = murivo::ParseCommandLine({"/Register"});
#ifdef _WIN32
    EXPECT_TRUE(info.m_error.empty());
    EXPECT_EQ(info.m_shellCommand, Shell::kAppRegister);
#else
    EXPECT_FALSE(info.m_error.empty()); // a path, which the program takes no place for
    EXPECT_EQ(info.m_shellCommand, Shell::kFileNew);
#endif
}

TEST(CommandLine, ConfigTakesTheNextWordOrAnEqualsValue) {
    murivo::CommandLineInfo spaced =
        murivo::ParseCommandLine({"--config", "/tmp/a b/--list.ini", "--list"});
    EXPECT_TRUE(spaced.m_hasConfig);
    EXPECT_EQ(spaced.m_configFile, "/tmp/a b/--list.ini");
    EXPECT_TRUE(spaced.m_list);
    murivo::CommandLineInfo joined = murivo::ParseCommandLine({"-CONFIG=x=y.ini"});
    EXPECT_EQ(joined.m_configFile, "x=y.ini");
}

TEST(CommandLine, WhatItDoesNotUnderstandIsAnError) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"file.jpg"}, {"--config"}, {"-"}, {"--list=1"}, {"--"}}) {
        EXPECT_FALSE(murivo::ParseCommandLine(args).m_error.empty()) << args[0];
    }
}

using Verb = murivo::CommandLineInfo::Verb;

TEST(CommandLine, EachCommandForTheRunningProgram) {
    const struct {
        std::vector<std::string> args;
        Verb verb;
        const char* sent;
    } cases[] = {
        {{}, Verb::kNone, ""},
        {{"--next"}, Verb::kNext, "next"},
        {{"-PREVIOUS"}, Verb::kPrevious, "previous"},
        {{"--pause", "--config", "a.ini"}, Verb::kPause, "pause"},
        {{"--settings"}, Verb::kSettings, "settings"},
        {{"--Navigate"}, Verb::kNavigate, "navigate"},
        {{"--quit", "--quit"}, Verb::kQuit, "quit"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        const murivo::CommandLineInfo info = murivo::ParseCommandLine(c.args);
        EXPECT_TRUE(info.m_error.empty()) << shown << ": " << info.m_error;
        EXPECT_EQ(info.m_verb, c.verb) << shown;
        EXPECT_STREQ(murivo::VerbName(info.m_verb), c.sent) << shown;
    }
}

TEST(CommandLine, ACommandTakesNoOtherActionAlongside) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--next", "--previous"},
                                               {"--quit", "--list"},
                                               {"--register", "--pause"},
                                               {"--settings", "--embedding"},
                                               {"--next=1"}}) {
        EXPECT_FALSE(murivo::ParseCommandLine(args).m_error.empty())
            << args[0] << " " << args.back();
    }
}

// --help and --version answer at once, so a command beside them and another action is no
// conflict: nothing goes to the running program.
TEST(CommandLine, HelpAndVersionAnswerBeforeACommandCanConflict) {
    const struct {
        std::vector<std::string> args;
        bool help, version;
    } cases[] = {
        {{"--version", "--next", "--list"}, false, true},
        {{"--quit", "--register", "--version"}, false, true},
        {{"--pause", "--embedding", "-h"}, true, false},
        {{"--list", "--settings", "--help", "--version"}, true, true},
    };
    for (const auto& c : cases) {
        const murivo::CommandLineInfo info = murivo::ParseCommandLine(c.args);
        EXPECT_TRUE(info.m_error.empty()) << c.args[0] << ": " << info.m_error;
        EXPECT_EQ(info.m_help, c.help) << c.args[0];
        EXPECT_EQ(info.m_version, c.version) << c.args[0];
        EXPECT_NE(info.m_verb, Verb::kNone) << c.args[0];
    }
}

} // namespace
