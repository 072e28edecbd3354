#include "platform/ProcessText.h"

#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "platform/windows/WideText.h"

namespace murivo {

namespace {

// A console takes at most this many characters in one call on older systems.
constexpr size_t kConsoleChunk = 8192;

// A character device that may be a console. (GetConsoleMode would need the read right, which
// "CONOUT$" opened for writing lacks; the NUL device is a character device too, and refuses
// WriteConsoleW.)
HANDLE CharacterDeviceOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0)
        return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR ? handle
                                                                                   : nullptr;
}

// Invalid UTF-8 shows as U+FFFD rather than losing the whole line.
std::wstring ShownText(std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

bool WriteToConsole(HANDLE console, std::wstring_view text) {
    while (!text.empty()) {
        size_t chunk = std::min(text.size(), kConsoleChunk);
        // A surrogate pair stays in one call.
        if (chunk < text.size() && IS_HIGH_SURROGATE(text[chunk - 1]))
            --chunk;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
            written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

} // namespace

std::vector<std::string> ProcessArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    if (const HANDLE device = CharacterDeviceOf(stream)) {
        // What the stream holds goes first, so the order stays.
        std::fflush(stream);
        DWORD unused = 0;
        if (WriteConsoleW(device, L"", 0, &unused, nullptr))
            return WriteToConsole(device, ShownText(text));
    }
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

} // namespace murivo
