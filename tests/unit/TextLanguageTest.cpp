#include <gtest/gtest.h>

#include "text/TextLanguage.h"

namespace {

using murivo::TextLanguage;

TEST(TextLanguage, TheFirstKoreanOrEnglishDecidesAndOtherLanguagesReadEnglish) {
    const struct {
        std::vector<std::string> uiLanguages;
        TextLanguage expected;
    } cases[] = {
        {{}, TextLanguage::kKorean},
        {{"C"}, TextLanguage::kKorean},
        {{"POSIX"}, TextLanguage::kKorean},
        {{"C.UTF-8"}, TextLanguage::kKorean},
        {{"ko_KR.UTF-8"}, TextLanguage::kKorean},
        {{"ko-KR"}, TextLanguage::kKorean},
        {{"KO"}, TextLanguage::kKorean},
        {{"en_US.UTF-8"}, TextLanguage::kEnglish},
        {{"de_DE.UTF-8"}, TextLanguage::kEnglish},
        {{"fr-FR", "ja"}, TextLanguage::kEnglish},
        {{"de", "ko", "de_DE.UTF-8"}, TextLanguage::kKorean},
        {{"de", "en", "ko"}, TextLanguage::kEnglish},
        {{"ko", "en"}, TextLanguage::kKorean},
        {{"sr_RS@latin"}, TextLanguage::kEnglish},
        {{"kok_IN"}, TextLanguage::kEnglish}, // Konkani, not Korean
        {{"", "de"}, TextLanguage::kEnglish},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& tag : c.uiLanguages)
            shown += "'" + tag + "' ";
        EXPECT_EQ(murivo::TextLanguageFor(c.uiLanguages), c.expected) << shown;
    }
}

} // namespace
