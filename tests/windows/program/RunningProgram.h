#pragma once

// The real murivo.exe beside the test program, started as a user starts it, with a settings file
// of the test's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/IniLocation.h"

constexpr DWORD kNotRunning = 3;
constexpr ULONGLONG kDeadlineMs = 60'000;

// A settings file of its own per test: no folders, no dialog at start.
inline std::filesystem::path SettingsFile(const wchar_t* name) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
    std::ofstream(file) << "[WallPaper]\nFOLDER CNT=0\nIntervalType=9\nSetupOnStart=0\n";
    return file;
}

class Program {
public:
    Program(const std::filesystem::path& ini, const std::wstring& arguments = {}) {
        const std::filesystem::path exe = murivo::ExecutablePath().parent_path() / L"murivo.exe";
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
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_bStarted; }
    HANDLE Handle() const { return m_process.hProcess; }
    DWORD Id() const { return m_process.dwProcessId; }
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

inline DWORD Command(const std::filesystem::path& ini, const std::wstring& verb) {
    Program command(ini, verb);
    EXPECT_TRUE(command.Started());
    return command.Wait();
}

// Until the program at `ini` takes a command (a deadline, never a fixed wait).
inline bool WaitUntilReachable(const std::filesystem::path& ini, const Program& program) {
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
