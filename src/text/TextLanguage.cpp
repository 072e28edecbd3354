#include "text/TextLanguage.h"

namespace murivo {

namespace {

// "de" of "de_DE.UTF-8@euro", "ko" of "ko-KR", "c" of "C.UTF-8", in lower case.
std::string LanguageCode(const std::string& tag) {
    std::string code;
    for (const char c : tag) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        code += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return code;
}

} // namespace

TextLanguage TextLanguageFor(const std::vector<std::string>& uiLanguages) {
    bool named = false;
    for (const std::string& tag : uiLanguages) {
        const std::string code = LanguageCode(tag);
        if (code == "ko" || code == "c" || code == "posix")
            return TextLanguage::kKorean;
        if (code == "en")
            return TextLanguage::kEnglish;
        named = named || !code.empty();
    }
    return named ? TextLanguage::kEnglish : TextLanguage::kKorean;
}

} // namespace murivo
