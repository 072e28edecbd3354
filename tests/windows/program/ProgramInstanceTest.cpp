// The real murivo.exe under Wine: one program per settings file, the hand-over of a second start,
// the commands for the running program, two starts at once and a killed program.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/IniLocation.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kNotRunning = 3;
constexpr ULONGLONG kDeadlineMs = 60'000;

// A settings file of its own per test: no folders, no dialog at start.
fs::path SettingsFile(const wchar_t* name) {
    const fs::path file = fs::temp_directory_path() / name;
    std::ofstream(file) << "[WallPaper]\nFOLDER CNT=0\nIntervalType=9\nSetupOnStart=0\n";
    return file;
}

class Program {
public:
    Program(const fs::path& ini, const std::wstring& arguments = {}) {
        const fs::path exe = murivo::ExecutablePath().parent_path() / L"murivo.exe";
        std::wstring command = L"\"" + exe.wstring() + L"\" --config \"" + ini.wstring() + L"\"";
        if (!arguments.empty())
            command += L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_bStarted = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &m_process) != 0;
    }
    ~Program() {
        if (!m_bStarted)
            return;
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process.hProcess, 99);
        WaitForSingleObject(m_process.hProcess, INFINITE);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    bool Started() const { return m_bStarted; }
    HANDLE Handle() const { return m_process.hProcess; }
    // The exit code once it ended within `ms`; STILL_ACTIVE otherwise.
    DWORD Wait(DWORD ms = static_cast<DWORD>(kDeadlineMs)) const {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }
    bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    void Kill() {
        TerminateProcess(m_process.hProcess, 9);
        WaitForSingleObject(m_process.hProcess, INFINITE);
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
};

DWORD Command(const fs::path& ini, const std::wstring& verb) {
    Program command(ini, verb);
    EXPECT_TRUE(command.Started());
    return command.Wait();
}

// Until the program at `ini` takes a command (a deadline, never a fixed wait).
bool WaitUntilReachable(const fs::path& ini, const Program& program) {
    const ULONGLONG deadline = GetTickCount64() + kDeadlineMs;
    while (GetTickCount64() < deadline && program.Running()) {
        if (Command(ini, L"--pause") == 0) {
            Command(ini, L"--pause"); // back as it was
            return true;
        }
        Sleep(100);
    }
    return false;
}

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
