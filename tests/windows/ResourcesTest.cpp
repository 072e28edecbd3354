#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "MurivoResource.h"
#include "platform/windows/AppIdRegistration.h"
#include "platform/windows/WideText.h"
#include "text/TextTable.h"

namespace {

using murivo::WideToUtf8;

TEST(Resources, StringsIconAndScriptAreInTheExecutable) {
    const wchar_t* text = nullptr;
    int length = LoadStringW(nullptr, IDS_OLE_INIT_FAILED, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(WideToUtf8(std::wstring_view(text, static_cast<size_t>(length))),
              murivo::SourceText(murivo::TextId::kStartupFailure));

    // One icon group, stored once, with an image for each size the shell asks for at 100 % to
    // 250 %.
    int groups = 0;
    EnumResourceNamesW(
        nullptr, MAKEINTRESOURCEW(14), // RT_GROUP_ICON
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, 1);
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(directory, nullptr);
    const auto* header = reinterpret_cast<const WORD*>(directory);
    EXPECT_EQ(header[1], 1); // icons, not cursors
    std::set<int> sizes;
    for (WORD i = 0; i < header[2]; ++i) {
        const BYTE width = directory[6 + 14 * i]; // GRPICONDIRENTRY: 14 bytes, width first
        sizes.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));

    std::optional<std::wstring> script = murivo::LoadRegistryScript();
    ASSERT_TRUE(script.has_value());
    EXPECT_NE(script->find(L"NoRemove AppID"), std::wstring::npos);
}

// The executable's strings are the table's: each string of the string table is the text of the
// row with its id and each such row has its string; the description is the tray icon's tip.
TEST(Resources, StringsAndDescriptionAreTheTextsOfTheTable) {
    std::set<UINT> blocks; // a block holds the strings (block - 1) * 16 to (block - 1) * 16 + 15
    EnumResourceNamesW(
        nullptr, MAKEINTRESOURCEW(6), // RT_STRING
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::set<UINT>*>(found)->insert(
                    static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&blocks));
    std::map<UINT, std::string> strings;
    for (UINT block : blocks) {
        for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
            const wchar_t* text = nullptr;
            const int length = LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&text), 0);
            if (length > 0)
                strings[id] = WideToUtf8(std::wstring_view(text, static_cast<size_t>(length)));
        }
    }
    std::map<UINT, std::string> table;
    for (const murivo::TextRow& row : murivo::TextRows()) {
        if (row.resourceId != 0)
            table[row.resourceId] = row.source;
    }
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(strings, table);

    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));
    void* description = nullptr;
    UINT chars = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\041204B0\\FileDescription",
                               &description, &chars));
    EXPECT_EQ(WideToUtf8(std::wstring_view(static_cast<const wchar_t*>(description))),
              murivo::SourceText(murivo::TextId::kTrayTip));
}

} // namespace
