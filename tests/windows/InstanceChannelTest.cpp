#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "InstanceServe.h"
#include "settings/IniLocation.h"

namespace {

using murivo::InstanceAddress;
using murivo::InstanceClaim;
using murivo::SendResult;

InstanceAddress AddressFor(const std::wstring& ini) {
    InstanceAddress address;
    std::string error;
    EXPECT_TRUE(
        murivo::InstanceAddressFor(std::filesystem::temp_directory_path() / ini, address, error))
        << error;
    return address;
}

SendResult Send(const InstanceAddress& address, const std::string& word) {
    std::string error;
    const SendResult result = murivo::SendToInstance(address, word, error);
    if (result == SendResult::kFailed)
        std::printf("%s: %s\n", word.c_str(), error.c_str());
    return result;
}

TEST(InstanceChannel, TheFirstStartListensAndTheNextOnesReachIt) {
    const InstanceAddress address = AddressFor(L"murivo-reach.ini");
    EXPECT_EQ(Send(address, "next"), SendResult::kNotRunning);
    InstanceClaim first = murivo::ClaimInstance(address);
    ASSERT_EQ(first.kind, InstanceClaim::Kind::kListening) << first.error;
    murivo::PipeServer server(address, first.fd);

    InstanceClaim second = murivo::ClaimInstance(address);
    ASSERT_EQ(second.kind, InstanceClaim::Kind::kConnected) << second.error;
    std::string error;
    EXPECT_EQ(murivo::SendOnConnection(second.fd, "settings", error), SendResult::kDelivered)
        << error;
    // One pipe instance serves caller after caller.
    for (const char* word : {"next", "previous", "pause", "navigate"})
        EXPECT_EQ(Send(address, word), SendResult::kDelivered) << word;
    EXPECT_EQ(Send(address, "bogus"), SendResult::kFailed);
    EXPECT_EQ(server.Taken(), 5);
    // Another settings file meets another program.
    EXPECT_EQ(Send(AddressFor(L"murivo-other.ini"), "next"), SendResult::kNotRunning);
}

TEST(InstanceChannel, StartsAtTheSameMomentGiveOneListener) {
    const InstanceAddress address = AddressFor(L"murivo-race.ini");
    for (int round = 0; round < 5; ++round) {
        HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> listening{0}, delivered{0}, taken{0}, finished{0};
        std::vector<std::thread> starts;
        for (int i = 0; i < 4; ++i) {
            starts.emplace_back([&] {
                const InstanceClaim claim = murivo::ClaimInstance(address);
                std::string error;
                if (claim.kind == InstanceClaim::Kind::kListening) {
                    // The one that listens serves the others, as the program would.
                    ++listening;
                    murivo::ServePipe(address, claim.fd, stop, taken);
                } else if (claim.kind == InstanceClaim::Kind::kConnected) {
                    if (murivo::SendOnConnection(claim.fd, "settings", error) ==
                        SendResult::kDelivered)
                        ++delivered;
                    else
                        std::printf("round %d: %s\n", round, error.c_str());
                } else {
                    std::printf("round %d: %s\n", round, claim.error.c_str());
                }
                if (++finished == 3)
                    SetEvent(stop); // the three hand-overs are done (or failed)
            });
        }
        for (auto& start : starts)
            start.join();
        CloseHandle(stop);
        EXPECT_EQ(listening.load(), 1) << "round " << round;
        EXPECT_EQ(delivered.load(), 3) << "round " << round;
        EXPECT_EQ(taken.load(), 3) << "round " << round;
        EXPECT_EQ(Send(address, "next"), SendResult::kNotRunning) << "round " << round;
    }
}

// The probe program, started on the settings file `ini` with `mode`; killed at the end.
class Probe {
public:
    Probe(const std::filesystem::path& ini, const std::wstring& mode = L"") {
        const std::filesystem::path probe =
            murivo::ExecutablePath().parent_path() / MURIVO_INSTANCE_PROBE_W;
        std::wstring command = L"\"" + probe.wstring() + L"\" \"" + ini.wstring() + L"\" " + mode;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_bStarted = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &m_process) != 0;
    }
    ~Probe() { Kill(); }
    bool Started() const { return m_bStarted; }
    bool Running() const {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code == STILL_ACTIVE;
    }
    void Kill() {
        if (!m_bStarted)
            return;
        TerminateProcess(m_process.hProcess, 9);
        WaitForSingleObject(m_process.hProcess, INFINITE);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
        m_bStarted = false;
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
};

// Waits, within a deadline, until `done` is true while the probe runs.
::testing::AssertionResult WaitWhileRunning(const Probe& probe, const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + 20'000;
    while (!done()) {
        if (!probe.Running())
            return ::testing::AssertionFailure() << "the probe ended";
        if (GetTickCount64() > deadline)
            return ::testing::AssertionFailure() << "timed out";
        Sleep(50);
    }
    return ::testing::AssertionSuccess();
}

TEST(InstanceChannel, AKilledProgramLeavesNothingThatBlocks) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / L"murivo-killed.ini";
    const InstanceAddress address = AddressFor(L"murivo-killed.ini");
    Probe probe(ini);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(
        WaitWhileRunning(probe, [&] { return Send(address, "next") == SendResult::kDelivered; }));
    probe.Kill();

    EXPECT_EQ(Send(address, "next"), SendResult::kNotRunning);
    InstanceClaim next = murivo::ClaimInstance(address);
    ASSERT_EQ(next.kind, InstanceClaim::Kind::kListening) << next.error;
    murivo::ReleaseInstance(address, next.fd);
}

// A start that holds the lock keeps the others out for the wait at most; when it dies holding
// it, a start that waits meanwhile keeps the mutex alive, abandoned, and the next start takes it.
TEST(InstanceChannel, AHeldLockCostsTheWaitAndAnAbandonedOneNothing) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / L"murivo-held.ini";
    const InstanceAddress address = AddressFor(L"murivo-held.ini");
    Probe probe(ini, L"hold-lock");
    ASSERT_TRUE(probe.Started());
    HANDLE lock = CreateMutexW(nullptr, FALSE, address.lock.c_str());
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(WaitWhileRunning(probe, [&] {
        const DWORD waited = WaitForSingleObject(lock, 0);
        if (waited == WAIT_OBJECT_0)
            ReleaseMutex(lock); // before the probe took it
        return waited == WAIT_TIMEOUT;
    }));

    // On a thread: a wait without a bound ends only when the probe is killed below.
    auto held = std::async(std::launch::async, [&] {
        const InstanceClaim claim = murivo::ClaimInstance(address, 300);
        std::string error;
        const SendResult sent = murivo::SendToInstance(address, "next", error, 300);
        return std::make_pair(claim, sent);
    });
    EXPECT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    probe.Kill();
    const auto [claim, sent] = held.get();
    EXPECT_EQ(claim.kind, InstanceClaim::Kind::kUnanswered) << claim.error;
    EXPECT_NE(claim.error.find("holds"), std::string::npos) << claim.error;
    EXPECT_EQ(sent, SendResult::kFailed);

    InstanceClaim next = murivo::ClaimInstance(address, 3000);
    ASSERT_EQ(next.kind, InstanceClaim::Kind::kListening) << next.error;
    murivo::ReleaseInstance(address, next.fd);
    CloseHandle(lock);
}

// Windows paths ignore letter case: every spelling of one settings file meets one program.
TEST(InstanceChannel, LetterCaseOfTheSettingsPathMeetsOneProgram) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / L"Murivo-Case.ini";
    std::wstring upper = ini.wstring();
    std::wstring lower = ini.wstring();
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    InstanceAddress address;
    std::string error;
    ASSERT_TRUE(murivo::InstanceAddressFor(ini, address, error)) << error;
    for (const std::wstring& spelling : {upper, lower}) {
        InstanceAddress other;
        ASSERT_TRUE(murivo::InstanceAddressFor(spelling, other, error)) << error;
        EXPECT_EQ(other.socket, address.socket);
        EXPECT_EQ(other.lock, address.lock);
    }
    InstanceAddress another;
    ASSERT_TRUE(
        murivo::InstanceAddressFor(ini.parent_path() / L"Murivo-Other.ini", another, error));
    EXPECT_NE(another.socket, address.socket);
}

// A pipe of the name that someone else made is never joined as a second listener: the start
// reaches it as it would a running program.
TEST(InstanceChannel, APipeSomeoneElseMadeFirstIsNotJoined) {
    const InstanceAddress address = AddressFor(L"murivo-squatted.ini");
    HANDLE squatter =
        CreateNamedPipeW(address.socket.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 64, 64, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    const InstanceClaim claim = murivo::ClaimInstance(address, 1000);
    EXPECT_NE(claim.kind, InstanceClaim::Kind::kListening);
    if (claim.kind == InstanceClaim::Kind::kListening)
        murivo::ReleaseInstance(address, claim.fd);
    else if (claim.fd >= 0)
        CloseHandle(reinterpret_cast<HANDLE>(claim.fd));
    CloseHandle(squatter);
}

} // namespace
