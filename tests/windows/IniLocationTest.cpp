#include <gtest/gtest.h>

#include <windows.h>

#include "TestFolder.h"
#include "settings/IniLocation.h"

namespace fs = std::filesystem;

namespace {

TEST(IniLocationWindows, BesideTheExecutableWhereItMayBeWritten) {
    TestFolder dir;
    EXPECT_EQ(murivo::IniPathFor(dir / "murivo.exe"), dir / "murivo.ini");
    dir.Write("murivo.ini", "[WallPaper]\r\n");
    EXPECT_EQ(murivo::IniPathFor(dir / "murivo.exe"), dir / "murivo.ini");
    // The probe for a writable folder leaves nothing behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniLocationWindows, ElseInTheUsersApplicationDataFolder) {
    // Under Wine, Z: is the Unix root: a folder in /proc takes no new file, even for root.
    if (GetFileAttributesW(L"Z:\\proc") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no read-only folder to install into";
    wchar_t appData[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
    EXPECT_EQ(murivo::IniPathFor(L"Z:\\proc\\murivo.exe"),
              fs::path(appData) / "murivo" / "murivo.ini");
}

} // namespace
