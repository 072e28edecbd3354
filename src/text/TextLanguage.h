#pragma once

#include <string>
#include <vector>

namespace murivo {

// The program's texts are Korean, with one translation, English.
enum class TextLanguage { kKorean, kEnglish };

// The language shown for the user's UI languages, most wanted first ("de_DE.UTF-8", "ko-KR",
// "C"): the first Korean or English one decides, and C or POSIX, or no language at all, is
// Korean. A user who names only other languages reads English, which more of them read than
// Korean.
TextLanguage TextLanguageFor(const std::vector<std::string>& uiLanguages);

} // namespace murivo
