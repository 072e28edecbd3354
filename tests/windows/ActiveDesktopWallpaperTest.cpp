/*
 * Applies pictures as the desktop wallpaper through the setter, then checks the route it reports
 * and the path Windows gives back. The read-back goes straight to the system parameter, so a
 * setter that claims success without changing it is caught.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "TestFolder.h"
#include "platform/windows/ActiveDesktopWallpaper.h"

namespace fs = std::filesystem;
using murivo::ActiveDesktopWallpaper;

namespace {

std::wstring DesktopWallpaper() {
    wchar_t buffer[MAX_PATH] = {};
    // The marker holds characters that Windows forbids in file names, so a failed query cannot
    // pass for a picture's path.
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, buffer, 0))
        return L"<failed>";
    return buffer;
}

// Wine's desktop object exists but answers "not implemented", so this runs the fallback.
TEST(ActiveDesktopWallpaper, FallsBackToTheSystemParameterWhichReportsTheNewPath) {
    TestFolder dir;
    const fs::path first = dir.Write(fs::path(u8"사진") / "가을 하늘.bmp", "BM");
    const fs::path second = dir.Write("second picture.jpg", "jpg");
    ActiveDesktopWallpaper setter;
    // Both pictures go through one setter, so the second round shows that a path already in force
    // is replaced.
    for (const fs::path& picture : {first, second}) {
        ASSERT_TRUE(setter.Apply(picture));
        EXPECT_EQ(setter.LastRoute(), ActiveDesktopWallpaper::Route::kSystemParameter);
        EXPECT_EQ(DesktopWallpaper(), picture.wstring());
    }
}

TEST(ActiveDesktopWallpaper, AnEmptyPathIsRefusedAndChangesNothing) {
    const std::wstring before = DesktopWallpaper();
    ActiveDesktopWallpaper setter;
    EXPECT_FALSE(setter.Apply(fs::path()));
    EXPECT_EQ(setter.LastRoute(), ActiveDesktopWallpaper::Route::kNone);
    EXPECT_EQ(DesktopWallpaper(), before);
}

} // namespace
