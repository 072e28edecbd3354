#include "core/CommandLine.h"

#include "platform/SwitchSyntax.h"

#include <algorithm>

namespace murivo {

namespace {
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

constexpr struct {
    const char* name;
    CommandLineInfo::Verb verb;
} kVerbs[] = {
    {"next", CommandLineInfo::Verb::kNext},         {"previous", CommandLineInfo::Verb::kPrevious},
    {"pause", CommandLineInfo::Verb::kPause},       {"settings", CommandLineInfo::Verb::kSettings},
    {"navigate", CommandLineInfo::Verb::kNavigate}, {"quit", CommandLineInfo::Verb::kQuit},
};

CommandLineInfo::Verb VerbNamed(const std::string& name) {
    for (const auto& entry : kVerbs) {
        if (name == entry.name)
            return entry.verb;
    }
    return CommandLineInfo::Verb::kNone;
}

using Shell = CommandLineInfo::ShellCommand;

// The switches that take no value, each with what it sets; the verbs come from kVerbs and
// --config, which takes one, is read apart.
constexpr struct {
    const char* name;
    void (*set)(CommandLineInfo& info);
} kSwitches[] = {
    {"register", [](CommandLineInfo& info) { info.m_shellCommand = Shell::kAppRegister; }},
    {"regserver", [](CommandLineInfo& info) { info.m_shellCommand = Shell::kAppRegister; }},
    {"unregister", [](CommandLineInfo& info) { info.m_shellCommand = Shell::kAppUnregister; }},
    {"unregserver", [](CommandLineInfo& info) { info.m_shellCommand = Shell::kAppUnregister; }},
    {"embedding", [](CommandLineInfo& info) { info.m_runEmbedded = true; }},
    {"automation", [](CommandLineInfo& info) { info.m_runAutomated = true; }},
    {"list", [](CommandLineInfo& info) { info.m_list = true; }},
    {"help", [](CommandLineInfo& info) { info.m_help = true; }},
    {"h", [](CommandLineInfo& info) { info.m_help = true; }},
    {"version", [](CommandLineInfo& info) { info.m_version = true; }},
};

// One argument split into its lower-case name and its "=value", if any.
struct Switch {
    std::string name;
    std::string value;
    bool hasValue = false;
};

// False when the argument is no switch at all (a bare word, or dashes alone).
bool SplitSwitch(const std::string& argument, Switch& out) {
    size_t dashes = argument.rfind("--", 0) == 0 ? 2 : (argument.rfind('-', 0) == 0 ? 1 : 0);
    if (dashes == 0 && SlashStartsSwitch() && argument.rfind('/', 0) == 0)
        dashes = 1;
    if (dashes == 0 || argument.size() == dashes)
        return false;
    std::string name = argument.substr(dashes);
    if (size_t eq = name.find('='); eq != std::string::npos) {
        out.value = name.substr(eq + 1);
        out.hasValue = true;
        name.resize(eq);
    }
    out.name = Lower(name);
    return true;
}

// Sets what a switch without a value asks for; the error when it is not understood.
std::string ApplySwitch(const Switch& option, const std::string& argument, CommandLineInfo& info) {
    if (option.hasValue)
        return "option --" + option.name + " takes no value";
    for (const auto& entry : kSwitches) {
        if (option.name == entry.name) {
            entry.set(info);
            return {};
        }
    }
    const CommandLineInfo::Verb verb = VerbNamed(option.name);
    if (verb == CommandLineInfo::Verb::kNone)
        return "unknown option: " + argument;
    // One command per start: two would reach the running program in no settled order.
    if (info.m_verb != CommandLineInfo::Verb::kNone && info.m_verb != verb)
        return "only one of --next, --previous, --pause, --settings, --navigate and --quit at a "
               "time";
    info.m_verb = verb;
    return {};
}

// A verb goes to the running program, so it cannot ride along with a start that does something
// else; --help and --version answer before either.
std::string CheckVerbAlone(const CommandLineInfo& info) {
    const bool otherAction = info.m_list || info.m_runEmbedded || info.m_runAutomated ||
                             info.m_shellCommand != Shell::kFileNew;
    if (info.m_verb == CommandLineInfo::Verb::kNone || !otherAction || info.m_help ||
        info.m_version)
        return {};
    return std::string("--") + VerbName(info.m_verb) +
           " goes to the running Murivo and takes no other action";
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
        Switch option;
        if (!SplitSwitch(arguments[i], option)) {
            info.m_error = "unexpected argument: " + arguments[i];
            return info;
        }
        if (option.name == "config") {
            if (!option.hasValue && i + 1 >= arguments.size()) {
                info.m_error = "option --config needs a file";
                return info;
            }
            info.m_hasConfig = true;
            info.m_configFile = option.hasValue ? option.value : arguments[++i];
            continue;
        }
        info.m_error = ApplySwitch(option, arguments[i], info);
        if (!info.m_error.empty())
            return info;
    }
    info.m_error = CheckVerbAlone(info);
    return info;
}

namespace {

constexpr const char* kUsageEnglish =
    "Usage: murivo [options]\n"
    "Changes the desktop wallpaper from picture folders at an interval.\n"
    "\n"
    "  --config FILE    use FILE as the settings file (murivo.ini)\n"
    "  --list           print the rotation list, one full path per line, and exit\n";
// Then the registration lines of this system.
constexpr const char* kUsageEnglishRest =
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

constexpr const char* kUsageKorean =
    "사용법: murivo [옵션]\n"
    "사진 폴더의 그림으로 바탕화면 배경을 정해진 간격마다 바꿉니다.\n"
    "\n"
    "  --config 파일    파일을 설정 파일(murivo.ini)로 씁니다\n"
    "  --list           배경 목록을 한 줄에 전체 경로 하나씩 출력하고 끝냅니다\n";
constexpr const char* kUsageKoreanRest =
    "  --embedding, --automation\n"
    "                   트레이 아이콘 없이, 배경을 바꾸지 않고 실행합니다\n"
    "\n"
    "같은 설정 파일로 실행 중인 Murivo에 보내는 명령(실행 중인 Murivo가 없으면\n"
    "상태 3으로 끝납니다). 트레이 메뉴의 해당 항목과 같은 일을 합니다:\n"
    "  --next           다음 그림을 보여 줍니다\n"
    "  --previous       이전 그림을 보여 줍니다\n"
    "  --pause          배경 변경을 일시 정지하고, 정지되어 있으면 다시 시작합니다\n"
    "  --settings       설정 화면을 열거나 앞으로 가져옵니다\n"
    "  --navigate       탐색 창을 엽니다\n"
    "  --quit           Murivo를 끝냅니다\n"
    "실행 중에 명령 없이 murivo를 시작하면 설정 화면이 열립니다.\n"
    "\n"
    "  --help           이 사용법을 출력하고 끝냅니다\n"
    "  --version        버전을 출력하고 끝냅니다\n"
    "\n"
    "옵션은 대시를 하나 또는 둘 붙여 쓰며 대소문자를 가리지 않습니다. --regserver와\n"
    "--unregserver는 --register, --unregister와 같습니다.\n";

} // namespace

std::string UsageText(TextLanguage language) {
    const bool english = language == TextLanguage::kEnglish;
    return std::string(english ? kUsageEnglish : kUsageKorean) + RegistrationUsage(language) +
           (english ? kUsageEnglishRest : kUsageKoreanRest);
}

} // namespace murivo
