#include "platform/UiLanguages.h"

#include <cstdlib>

namespace murivo {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool IsPlainLocale(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

} // namespace

// As gettext reads them: the messages locale from LC_ALL, LC_MESSAGES or LANG; LANGUAGE's list
// before it, unless that locale is C or POSIX, under which gettext ignores LANGUAGE.
std::vector<std::string> UserUiLanguages() {
    std::string locale = Variable("LC_ALL");
    if (locale.empty())
        locale = Variable("LC_MESSAGES");
    if (locale.empty())
        locale = Variable("LANG");
    if (IsPlainLocale(locale))
        return {"C"};
    std::vector<std::string> languages;
    const std::string list = Variable("LANGUAGE");
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            languages.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    languages.push_back(locale);
    return languages;
}

} // namespace murivo
