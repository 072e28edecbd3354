#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <thread>

#include "platform/PlatformSession.h"
#include "platform/windows/WideText.h"

namespace {

std::wstring g_notice;
int g_notices = 0;

void RecordNotice(const std::wstring& text) {
    g_notice = text;
    ++g_notices;
}

// Runs `body` on a thread of its own: each test needs a thread that has not met COM yet.
template <typename Body> void OnFreshThread(Body body) {
    std::thread(body).join();
}

TEST(PlatformSession, StartsASingleThreadedApartmentOnceAndEndsIt) {
    OnFreshThread([] {
        g_notices = 0;
        {
            murivo::PlatformSession session;
            ASSERT_TRUE(session.Start(&RecordNotice));
            EXPECT_TRUE(session.Start(&RecordNotice)) << "a second start changes nothing";
            APTTYPE type;
            APTTYPEQUALIFIER qualifier;
            ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
            EXPECT_EQ(type, APTTYPE_MAINSTA);
        }
        EXPECT_EQ(g_notices, 0);
        // Balanced: the thread is free again for any apartment.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(again, S_OK);
        if (SUCCEEDED(again))
            CoUninitialize();
    });
}

TEST(PlatformSession, FailureShowsString100AndStartsNothing) {
    OnFreshThread([] {
        g_notices = 0;
        // A thread already in the multithreaded apartment cannot have OLE.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            murivo::PlatformSession session;
            EXPECT_FALSE(session.Start(&RecordNotice));
        }
        EXPECT_EQ(g_notices, 1);
        EXPECT_EQ(murivo::WideToUtf8(g_notice),
                  "OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.");
        // The failed start uninitialised nothing: the thread's own apartment is still there.
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        EXPECT_EQ(type, APTTYPE_MTA);
        CoUninitialize();
    });
}

} // namespace
