#pragma once

#include <string>
#include <vector>

// What the command line asks for. Options are matched without letter case, with one or two
// leading dashes ("-list", "--LIST"), or on Windows also a slash ("/Register").
struct CCommandLineInfo {
    enum class ShellCommand { FileNew, AppRegister, AppUnregister };
    // A command for the Murivo that already runs for the same settings file.
    enum class Verb { None, Next, Previous, Pause, Settings, Navigate, Quit };

    ShellCommand m_nShellCommand = ShellCommand::FileNew;
    Verb m_nVerb = Verb::None;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    bool m_bList = false;
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bHasConfig = false;
    std::string m_strConfigFile; // the file system's bytes
    std::string m_strError;      // set when the command line is not understood
};

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// The verb's option name without dashes ("next"); empty for Verb::None. It is also the word the
// running program receives.
const char* VerbName(CCommandLineInfo::Verb verb);

// The text --help prints.
std::string UsageText();
