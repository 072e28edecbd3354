#include "log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace murivo {
namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsRulesSection(std::string_view name) {
    constexpr std::string_view kRules = "rules";
    if (name.size() != kRules.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((name[i] | 0x20) != kRules[i])
            return false;
    }
    return true;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::kDebug:
        return "debug";
    case LogLevel::kInfo:
        return "info";
    case LogLevel::kWarning:
        return "warning";
    }
    return "";
}

// What one rule says of the category at the level: shown, hidden, or nothing.
std::optional<bool> RuleVerdict(std::string_view pattern, bool shown, std::string_view name,
                                LogLevel level) {
    for (const char* type : {"debug", "info", "warning", "critical"}) {
        const std::string suffix = std::string(".") + type;
        if (pattern.size() >= suffix.size() &&
            pattern.substr(pattern.size() - suffix.size()) == suffix) {
            if (type != std::string_view(LevelName(level)))
                return std::nullopt;
            pattern.remove_suffix(suffix.size());
            break;
        }
    }
    const bool anyEnd = !pattern.empty() && pattern.back() == '*';
    if (anyEnd)
        pattern.remove_suffix(1);
    const bool anyStart = !pattern.empty() && pattern.front() == '*';
    if (anyStart)
        pattern.remove_prefix(1);
    if (pattern.find('*') != std::string_view::npos)
        return std::nullopt; // '*' only at either end
    // As Qt matches: the first place the pattern is found in the name counts.
    const size_t at = name.find(pattern);
    const bool matches = anyStart && anyEnd ? at != std::string_view::npos
                         : anyEnd           ? at == 0
                         : anyStart
                             ? at != std::string_view::npos && at == name.size() - pattern.size()
                             : name == pattern;
    return matches ? std::optional<bool>(shown) : std::nullopt;
}

} // namespace

bool LogRulesShow(std::string_view rules, const LogCategory& category, LogLevel level) {
    bool shown = level >= category.shownFrom;
    bool inRules = true; // a "[Rules]" line may open the section, another section closes it
    while (!rules.empty()) {
        const size_t end = rules.find_first_of(";\n");
        const std::string_view line = Trimmed(rules.substr(0, end));
        rules.remove_prefix(end == std::string_view::npos ? rules.size() : end + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inRules = IsRulesSection(Trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        if (!inRules || eq == std::string_view::npos || line.find('=', eq + 1) != line.npos)
            continue;
        const std::string_view value = Trimmed(line.substr(eq + 1));
        if (value != "true" && value != "false")
            continue;
        if (const std::optional<bool> verdict =
                RuleVerdict(Trimmed(line.substr(0, eq)), value == "true", category.name, level))
            shown = *verdict;
    }
    return shown;
}

void Log(const LogCategory& category, LogLevel level, std::string_view message) {
    static const std::string rules = [] {
        const char* value = std::getenv("QT_LOGGING_RULES");
        return std::string(value != nullptr ? value : "");
    }();
    if (!LogRulesShow(rules, category, level))
        return;
    std::string line = std::string(category.name) + ": ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace murivo
