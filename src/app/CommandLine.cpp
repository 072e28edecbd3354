/*
 * Turns the program's arguments into one CommandLineInfo and maps each command verb to its word
 * and back through one table. ParseCommandLine reads the arguments once from left to right and
 * returns at the first it cannot accept. The reason is then in m_error, while fields set by
 * earlier arguments keep their values, so a caller has to look at m_error before acting on the
 * rest. Conflicts between a verb and another action are judged only after the loop, which makes
 * them independent of argument order.
 */
#include "app/CommandLine.h"

#include "platform/SwitchSyntax.h"

#include <algorithm>

namespace murivo {

namespace {
// Changes A to Z only, whatever the locale; the bytes of a UTF-8 character pass through unchanged.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Read in both directions, by VerbNamed and VerbName. kNone has no row, so each lookup needs its
// own fallback after the loop.
constexpr struct {
    const char* name;
    CommandLineInfo::Verb verb;
} kVerbs[] = {
    {"next", CommandLineInfo::Verb::kNext},         {"previous", CommandLineInfo::Verb::kPrevious},
    {"pause", CommandLineInfo::Verb::kPause},       {"settings", CommandLineInfo::Verb::kSettings},
    {"navigate", CommandLineInfo::Verb::kNavigate}, {"quit", CommandLineInfo::Verb::kQuit},
};

// Compares exactly, so the caller lowers the name first.
CommandLineInfo::Verb VerbNamed(const std::string& name) {
    for (const auto& entry : kVerbs) {
        if (name == entry.name)
            return entry.verb;
    }
    return CommandLineInfo::Verb::kNone;
}
} // namespace

const char* VerbName(CommandLineInfo::Verb verb) {
    for (const auto& entry : kVerbs) {
        if (verb == entry.verb)
            return entry.name;
    }
    return "";
}

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineInfo info;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // rfind with position 0 can match only at the start. "--list" gives 2, "-list" gives 1 and
        // "list" gives 0; "---list" also gives 2 and then fails as the unknown name "-list".
        size_t dashes = argument.rfind("--", 0) == 0 ? 2 : (argument.rfind('-', 0) == 0 ? 1 : 0);
        if (dashes == 0 && murivo::SlashStartsSwitch() && argument.rfind('/', 0) == 0)
            dashes = 1;
        // A lone "-" or "--" has no name after it and is refused like a plain word.
        if (dashes == 0 || argument.size() == dashes) {
            info.m_error = "unexpected argument: " + argument;
            return info;
        }
        std::string name = argument.substr(dashes);
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign only: "--config=a=b.ini" yields the name "config" and
        // the value "a=b.ini".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // Lowered after the split, so a file name given as the value keeps its case.
        name = Lower(name);
        if (name == "config") {
            // hasValue rather than an empty value decides here: "--config=" is accepted with an
            // empty file name, while a bare "--config" takes the next argument.
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    info.m_error = "option --config needs a file";
                    return info;
                }
                // Advancing i keeps the loop from reading the file name as an option. The argument
                // is taken as it stands, even if it starts with a dash.
                value = arguments[++i];
            }
            // When --config is repeated, the last one wins.
            info.m_hasConfig = true;
            info.m_configFile = value;
            continue;
        }
        if (hasValue) {
            info.m_error = "option --" + name + " takes no value";
            return info;
        }
        if (name == "register" || name == "regserver")
            info.m_shellCommand = CommandLineInfo::ShellCommand::kAppRegister;
        else if (name == "unregister" || name == "unregserver")
            info.m_shellCommand = CommandLineInfo::ShellCommand::kAppUnregister;
        else if (name == "embedding")
            info.m_runEmbedded = true;
        else if (name == "automation")
            info.m_runAutomated = true;
        else if (name == "list")
            info.m_list = true;
        else if (name == "help" || name == "h")
            info.m_help = true;
        else if (name == "version")
            info.m_version = true;
        else if (CommandLineInfo::Verb verb = VerbNamed(name);
                 verb != CommandLineInfo::Verb::kNone) {
            // One command per start: two would reach the running program in no settled order.
            if (info.m_verb != CommandLineInfo::Verb::kNone && info.m_verb != verb) {
                // Repeating the same verb, as in "--next --next", does not come here.
                info.m_error = "only one of --next, --previous, --pause, --settings, "
                               "--navigate and --quit at a time";
                return info;
            }
            info.m_verb = verb;
        } else {
            info.m_error = "unknown option: " + argument;
            return info;
        }
    }
    // --config is left out on purpose: a verb may be combined with it, since the settings file
    // selects which running Murivo is meant.
    const bool otherAction = info.m_list || info.m_runEmbedded || info.m_runAutomated ||
                             info.m_shellCommand != CommandLineInfo::ShellCommand::kFileNew;
    // Help and version lift the conflict: "--next --list" is an error, "--next --list --help" is
    // not.
    if (info.m_verb != CommandLineInfo::Verb::kNone && otherAction && !info.m_help &&
        !info.m_version) {
        info.m_error = std::string("--") + VerbName(info.m_verb) +
                       " goes to the running Murivo and takes no other action";
    }
    return info;
}

std::string UsageText() {
    return "Usage: murivo [options]\n"
           "Changes the desktop wallpaper from picture folders at an interval.\n"
           "\n"
           "  --config FILE    use FILE as the settings file (murivo.ini)\n"
           "  --list           print the rotation list, one full path per line, and exit\n"
           "  --register       add Murivo's desktop entry to the application menu and exit\n"
           "  --unregister     remove that desktop entry and exit\n"
           "  --embedding, --automation\n"
           "                   run without a tray icon and without changing the wallpaper\n"
           "\n"
           "Commands for the Murivo that runs with the same settings file (exit status 3\n"
           "when none runs); each does what the tray menu's item does:\n"
           "  --next           show the next picture\n"
           "  --previous       show the previous picture\n"
           "  --pause          pause the rotation, or resume it when paused\n"
           "  --settings       open the settings dialog (or bring it forward)\n"
           "  --navigate       open the navigation window\n"
           "  --quit           end Murivo\n"
           "Starting murivo without a command while it runs opens its settings dialog.\n"
           "\n"
           "  --help           show this text and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Options take one or two dashes and ignore letter case; --regserver and\n"
           "--unregserver are the same as --register and --unregister.\n";
}

} // namespace murivo
