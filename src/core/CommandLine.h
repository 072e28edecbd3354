#pragma once

#include <string>
#include <vector>

#include "text/TextLanguage.h"

namespace murivo {

// What the command line asks for. Options are matched without letter case, with one or two
// leading dashes ("-list", "--LIST"), or on Windows also a slash ("/Register").
struct CommandLineInfo {
    enum class ShellCommand { kFileNew, kAppRegister, kAppUnregister };
    // A command for the Murivo that already runs for the same settings file.
    enum class Verb { kNone, kNext, kPrevious, kPause, kSettings, kNavigate, kQuit };

    ShellCommand m_shellCommand = ShellCommand::kFileNew;
    Verb m_verb = Verb::kNone;
    bool m_runEmbedded = false;
    bool m_runAutomated = false;
    bool m_list = false;
    bool m_help = false;
    bool m_version = false;
    bool m_hasConfig = false;
    std::string m_configFile; // the file system's bytes; UTF-8 on Windows
    std::string m_error;      // set when the command line is not understood
};

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// The verb's option name without dashes ("next"); empty for Verb::kNone. It is also the word the
// running program receives.
const char* VerbName(CommandLineInfo::Verb verb);

// The text --help prints, in the language the program shows.
std::string UsageText(TextLanguage language);

} // namespace murivo
