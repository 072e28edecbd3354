// The real murivo.exe under Wine: one program per settings file, the hand-over of a second start,
// the commands for the running program, two starts at once and a killed program.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "RunningProgram.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramInstance, ASecondStartHandsOverAndTheCommandsReachTheFirst) {
    const fs::path ini = SettingsFile(L"murivo-program-one.ini");
    EXPECT_EQ(Command(ini, L"--next"), kNotRunning);
    Program first(ini);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitUntilReachable(ini, first));

    Program second(ini);
    EXPECT_EQ(second.Wait(), 0u) << "the second start hands over and ends";
    EXPECT_TRUE(first.Running());
    for (const wchar_t* verb : {L"--next", L"--previous", L"--navigate"})
        EXPECT_EQ(Command(ini, verb), 0u) << verb;
    EXPECT_EQ(Command(ini, L"--quit"), 0u);
    EXPECT_EQ(first.Wait(), 0u);
    EXPECT_EQ(Command(ini, L"--next"), kNotRunning);
}

TEST(ProgramInstance, TwoStartsAtTheSameMomentGiveOneProgram) {
    const fs::path ini = SettingsFile(L"murivo-program-race.ini");
    Program a(ini), b(ini);
    ASSERT_TRUE(a.Started() && b.Started());
    HANDLE both[] = {a.Handle(), b.Handle()};
    const DWORD ended = WaitForMultipleObjects(2, both, FALSE, static_cast<DWORD>(kDeadlineMs));
    ASSERT_TRUE(ended == WAIT_OBJECT_0 || ended == WAIT_OBJECT_0 + 1) << "neither handed over";
    const Program& handedOver = ended == WAIT_OBJECT_0 ? a : b;
    const Program& running = ended == WAIT_OBJECT_0 ? b : a;
    EXPECT_EQ(handedOver.Wait(0), 0u);
    EXPECT_TRUE(running.Running());
    EXPECT_EQ(Command(ini, L"--quit"), 0u);
    EXPECT_EQ(running.Wait(), 0u);
}

TEST(ProgramInstance, AKilledProgramDoesNotBlockTheNextStart) {
    const fs::path ini = SettingsFile(L"murivo-program-killed.ini");
    Program killed(ini);
    ASSERT_TRUE(WaitUntilReachable(ini, killed));
    killed.Kill();
    EXPECT_EQ(Command(ini, L"--next"), kNotRunning);
    Program next(ini);
    ASSERT_TRUE(WaitUntilReachable(ini, next));
    EXPECT_EQ(Command(ini, L"--quit"), 0u);
    EXPECT_EQ(next.Wait(), 0u);
}

} // namespace
