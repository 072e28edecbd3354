#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/UiLanguages.h"

namespace {

constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one case and gives the test process its own back afterwards.
class LocaleVariables {
public:
    LocaleVariables() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            m_saved.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
            unsetenv(name);
        }
    }
    ~LocaleVariables() {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i])
                setenv(kVariables[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    std::vector<std::optional<std::string>> m_saved;
};

TEST(UiLanguages, ReadLikeGettextFromTheLocaleVariables) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {"C"}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
        {"de:ko", nullptr, nullptr, "de_DE.UTF-8", {"de", "ko", "de_DE.UTF-8"}},
        {"de::en:", nullptr, nullptr, "de_DE.UTF-8", {"de", "en", "de_DE.UTF-8"}},
        // LC_ALL over LC_MESSAGES over LANG.
        {nullptr, "ko_KR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", {"ko_KR.UTF-8"}},
        {nullptr, nullptr, "en_US.UTF-8", "de_DE.UTF-8", {"en_US.UTF-8"}},
        {nullptr, "", "", "ko_KR.UTF-8", {"ko_KR.UTF-8"}},
        // Under C or POSIX gettext ignores LANGUAGE.
        {"en", nullptr, nullptr, "C", {"C"}},
        {"en", "POSIX", nullptr, "de_DE.UTF-8", {"C"}},
        {"en", nullptr, nullptr, "C.UTF-8", {"C"}},
    };
    for (const auto& c : cases) {
        LocaleVariables variables;
        if (c.language != nullptr)
            variables.Set("LANGUAGE", c.language);
        if (c.lcAll != nullptr)
            variables.Set("LC_ALL", c.lcAll);
        if (c.lcMessages != nullptr)
            variables.Set("LC_MESSAGES", c.lcMessages);
        if (c.lang != nullptr)
            variables.Set("LANG", c.lang);
        EXPECT_EQ(murivo::UserUiLanguages(), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "-")
            << " LC_ALL=" << (c.lcAll ? c.lcAll : "-")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-")
            << " LANG=" << (c.lang ? c.lang : "-");
    }
}

} // namespace
