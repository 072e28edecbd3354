#include "platform/UiLanguages.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace murivo {

// The user's preferred UI languages, as Qt reads them on Windows too ("ko-KR", "en-US").
std::vector<std::string> UserUiLanguages() {
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::wstring buffer(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size))
        return {};
    // A list of names, each ended by a NUL, and the list by a second one.
    std::vector<std::string> languages;
    for (size_t start = 0; start < buffer.size() && buffer[start] != L'\0';) {
        const size_t end = buffer.find(L'\0', start);
        languages.push_back(WideToUtf8(std::wstring_view(buffer).substr(start, end - start)));
        start = end + 1;
    }
    return languages;
}

} // namespace murivo
