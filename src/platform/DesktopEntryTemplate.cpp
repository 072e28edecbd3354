#include "platform/DesktopEntryTemplate.h"

#include "platform/DesktopEntryExec.h"
#include "platform/DesktopEntryFile.h"
#include "platform/DesktopEntryTemplateText.h"

namespace murivo {

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

std::string_view DesktopEntryTemplate() {
    return kDesktopEntryTemplateText;
}

std::string FillDesktopEntry(std::string_view text, const std::filesystem::path& executable) {
    // UTF-8 whatever the system's code page: the entry is a UTF-8 file.
    const std::u8string utf8 = executable.u8string();
    const std::string path(utf8.begin(), utf8.end());
    std::string entry(text);
    ReplaceAll(entry, "@MURIVO_EXEC@", EscapeValue(QuoteArgument(path)));
    ReplaceAll(entry, "@MURIVO_TRY_EXEC@", EscapeValue(path));
    ReplaceAll(entry, "@MURIVO_APP_ID@", std::string(kDesktopAppId));
    return entry;
}

} // namespace murivo
