#pragma once

#include <string_view>

// The log of the standard-C++ layers (the core, the start-up, the platform services): categories
// named and switched as the Qt side's are, by the same QT_LOGGING_RULES.
namespace murivo {

enum class LogLevel { kDebug, kInfo, kWarning };

// A category: its name and the lowest level shown when no rule names it.
struct LogCategory {
    const char* name;
    LogLevel shownFrom;
};

// The settings file: one that cannot be read and is taken as the defaults.
inline constexpr LogCategory kLogSettings{"murivo.settings", LogLevel::kWarning};
// The rotation list: a picture skipped when its turn comes.
inline constexpr LogCategory kLogList{"murivo.list", LogLevel::kWarning};
// The meeting point of the programs of one settings file.
inline constexpr LogCategory kLogInstance{"murivo.instance", LogLevel::kWarning};

// Whether `rules`, in QT_LOGGING_RULES' syntax, show `level` in `category`: rules are separated by
// ';' or line breaks, each "pattern=true" or "pattern=false", where the pattern is a category name
// that may start or end with '*' and may end in ".debug", ".info", ".warning" or ".critical"; the
// last rule that matches decides, and without one the category's own level does. A rule that is
// not of this form is ignored.
bool LogRulesShow(std::string_view rules, const LogCategory& category, LogLevel level);

// Writes "name: message" and a line break on stderr, in one write, when QT_LOGGING_RULES (read
// at the first call) shows `level` in `category`.
void Log(const LogCategory& category, LogLevel level, std::string_view message);

} // namespace murivo
