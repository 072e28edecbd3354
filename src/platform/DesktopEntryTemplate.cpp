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
    const std::string path = executable.string();
    std::string entry(text);
    ReplaceAll(entry, "@MURIVO_EXEC@", EscapeValue(QuoteArgument(path)));
    ReplaceAll(entry, "@MURIVO_TRY_EXEC@", EscapeValue(path));
    ReplaceAll(entry, "@MURIVO_APP_ID@", std::string(kDesktopAppId));
    return entry;
}

} // namespace murivo
