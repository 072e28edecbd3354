#include <gtest/gtest.h>

#include <windows.h>

#include "MurivoResource.h"
#include "MurivoStrings.h"
#include "platform/windows/AppIdRegistration.h"
#include "platform/windows/WideText.h"

namespace {

using murivo::win::WideToUtf8;

TEST(Resources, StringsIconAndScriptAreInTheExecutable) {
    const wchar_t* text = nullptr;
    int length = LoadStringW(nullptr, IDS_OLE_INIT_FAILED, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(WideToUtf8(std::wstring_view(text, static_cast<size_t>(length))),
              murivo::strings::kStartupFailure);

    // The icon group: one image per size the shell asks for.
    HRSRC group =
        FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_TRAY), MAKEINTRESOURCEW(14)); // group icon
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const WORD*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory[1], 1); // icons, not cursors
    EXPECT_EQ(directory[2], 5); // 256, 128, 48, 32 and 16 pixels

    std::optional<std::wstring> script = murivo::win::LoadRegistryScript();
    ASSERT_TRUE(script.has_value());
    EXPECT_NE(script->find(L"NoRemove AppID"), std::wstring::npos);
}

} // namespace
