#pragma once

#include <string>
#include <vector>

// What the command line asks for. Options are matched without letter case, with one or two
// leading dashes ("-list", "--LIST"), or on Windows also a slash ("/Register").
struct CCommandLineInfo {
    enum class ShellCommand { FileNew, AppRegister, AppUnregister };

    ShellCommand m_nShellCommand = ShellCommand::FileNew;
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

// The text --help prints.
std::string UsageText();
