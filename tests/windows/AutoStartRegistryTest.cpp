/*
 * Checks against the registry how the program's auto-start entry is written, replaced and removed
 * in the machine hive and the user hive. The tests call the register, write and unregister
 * functions, then read the hives directly with ReadRunValue instead of relying on the returned
 * results. They share the same registry value, so the fixture clears it before and after each
 * test; a leftover would change the next outcome.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "platform/AutoStart.h"
#include "platform/windows/AutoStartRegistry.h"

namespace fs = std::filesystem;
using murivo::AutoStartHive;
using murivo::kRunKey;
using murivo::kRunValue;

namespace {

struct RunValue {
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring text;
};

std::optional<RunValue> ReadRunValue(HKEY hive) {
    RunValue value;
    wchar_t buffer[1024] = {};
    // Goes in as the buffer's size in bytes and comes back as the size of the data, terminator
    // included.
    value.bytes = sizeof buffer;
    // RRF_NOEXPAND keeps environment strings in the data as they were stored, so the test sees
    // what was written.
    if (RegGetValueW(hive, kRunKey, kRunValue, RRF_RT_ANY | RRF_NOEXPAND, &value.type, buffer,
                     &value.bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.text = buffer;
    return value;
}

// Starts and ends with neither hive holding the value.
class AutoStartRegistry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(murivo::UnregisterAutoStart()); }
    void TearDown() override {
        // Passing null ends an override. This must come before the clean-up: a failed assertion
        // can leave a test while HKEY_LOCAL_MACHINE still names another key, and the real machine
        // hive would then keep its value.
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        murivo::UnregisterAutoStart();
    }
    const fs::path exe = L"C:\\Program Files\\Murivo 앱\\murivo.exe";
};

TEST_F(AutoStartRegistry, MachineWideValueHoldsTheQuotedPathUntilUnregistered) {
    ASSERT_TRUE(murivo::RegisterAutoStart(exe));
    std::optional<RunValue> value = ReadRunValue(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->text, L"\"C:\\Program Files\\Murivo 앱\\murivo.exe\"");
    // The quoted path has 38 characters, so with the terminator 39 * 2 = 78 bytes are expected. A
    // value stored without its terminator would give 76.
    EXPECT_EQ(value->bytes, (value->text.size() + 1) * sizeof(wchar_t));
    EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER));

    // Written again over another program's path: replaced, not added.
    ASSERT_TRUE(murivo::RegisterAutoStart(L"C:\\elsewhere\\murivo.exe"));
    EXPECT_EQ(ReadRunValue(HKEY_LOCAL_MACHINE)->text, L"\"C:\\elsewhere\\murivo.exe\"");

    EXPECT_TRUE(murivo::UnregisterAutoStart());
    EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(murivo::UnregisterAutoStart()); // nothing there: no error
}

TEST_F(AutoStartRegistry, WithoutTheMachineHiveTheUserValueIsWrittenAndReported) {
    // Stand in for a user without elevation: HKEY_LOCAL_MACHINE now names a volatile key, under
    // which Wine's registry refuses to create the (non-volatile) Run key.
    HKEY locked = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\MurivoTestLockedMachine", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &locked, nullptr),
              ERROR_SUCCESS);
    // The override holds for the whole process, so ReadRunValue sees the replaced hive as well as
    // the code under test.
    ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, locked), ERROR_SUCCESS);

    EXPECT_EQ(murivo::WriteAutoStartValue(murivo::AutoStartCommand(exe)),
              AutoStartHive::kCurrentUser);
    EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE));
    // The real hive must be back before the reads below, or they would look for the machine-wide
    // value in the locked key.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(locked);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MurivoTestLockedMachine");

    std::optional<RunValue> value = ReadRunValue(HKEY_CURRENT_USER);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, L"\"C:\\Program Files\\Murivo 앱\\murivo.exe\"");
    EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE));

    // With the machine hive writable again, the machine-wide value replaces the user's copy.
    EXPECT_EQ(murivo::WriteAutoStartValue(murivo::AutoStartCommand(exe)),
              AutoStartHive::kLocalMachine);
    EXPECT_TRUE(ReadRunValue(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER));
}

TEST_F(AutoStartRegistry, UnregisterRemovesTheValueFromBothHives) {
    // The values are planted with the registry functions directly, because a successful
    // machine-wide registration leaves no copy in the user hive and so cannot fill both.
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hive, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring command = L"\"C:\\old\\murivo.exe\"";
        // The size is in bytes and counts the terminating null, which belongs to REG_SZ data.
        RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    EXPECT_TRUE(murivo::UnregisterAutoStart());
    EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER));
}

TEST_F(AutoStartRegistry, ARelativePathIsNotRecorded) {
    // A false result is not enough: both hives are read too, since a refusal in one must not end
    // in a write to the other.
    EXPECT_FALSE(murivo::RegisterAutoStart(L"murivo.exe"));
    EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER));
}

} // namespace
