// What the program writes to its standard streams on Windows: a console is given the text as
// UTF-16, so it shows Hangul whatever its code page; a file or a pipe gets the UTF-8 bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TestFolder.h"
#include "platform/ProcessText.h"

namespace {

constexpr char kLine[] = "Z:\\사진\\바다.jpg ☃\n";
constexpr wchar_t kShown[] = L"Z:\\사진\\바다.jpg ☃";

// The characters of the console's first row, without the cells a wide character takes twice.
std::wstring FirstRow(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), {0, 0}, &read);
    row.resize(read);
    std::wstring shown;
    for (wchar_t c : row) {
        if (shown.empty() || c != shown.back() || c < 0x1100)
            shown += c;
    }
    return shown.substr(0, shown.find_last_not_of(L' ') + 1);
}

TEST(ProcessText, AConsoleShowsHangulWhateverItsCodePage) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // A code page without Hangul: bytes written as they are would show as other characters.
    SetConsoleOutputCP(437);
    std::FILE* out = _wfopen(L"CONOUT$", L"w");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(murivo::WriteText(out, kLine));
    std::fclose(out);
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FirstRow(console), kShown);
    CloseHandle(console);
    FreeConsole();
}

TEST(ProcessText, AFileGetsTheUtf8Bytes) {
    TestFolder folder;
    const std::filesystem::path file = folder.Path() / "out.txt";
    std::FILE* out = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(murivo::WriteText(out, kLine));
    std::fclose(out);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kLine);
}

// The NUL device is a character device like a console, but takes no console text.
TEST(ProcessText, TheNullDeviceTakesTheText) {
    std::FILE* out = _wfopen(L"NUL", L"w");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(murivo::WriteText(out, kLine));
    EXPECT_EQ(std::fclose(out), 0);
}

} // namespace
