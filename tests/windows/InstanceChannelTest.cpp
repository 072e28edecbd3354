#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

TEST(InstanceChannel, AKilledProgramLeavesNothingThatBlocks) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / L"murivo-killed.ini";
    const InstanceAddress address = AddressFor(L"murivo-killed.ini");
    const std::filesystem::path probe =
        murivo::ExecutablePath().parent_path() / MURIVO_INSTANCE_PROBE_W;
    std::wstring command = L"\"" + probe.wstring() + L"\" \"" + ini.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    // Until the probe listens (a deadline, not a fixed wait).
    const ULONGLONG deadline = GetTickCount64() + 20'000;
    while (Send(address, "next") != SendResult::kDelivered) {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        ASSERT_EQ(code, STILL_ACTIVE) << "the probe ended";
        ASSERT_LT(GetTickCount64(), deadline) << "the probe never listened";
        Sleep(50);
    }
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_EQ(Send(address, "next"), SendResult::kNotRunning);
    InstanceClaim next = murivo::ClaimInstance(address);
    ASSERT_EQ(next.kind, InstanceClaim::Kind::kListening) << next.error;
    murivo::ReleaseInstance(address, next.fd);
}

} // namespace
