/*
 * Tests the parser of registry scripts and the functions that register and unregister the
 * application under HKEY_CLASSES_ROOT. The parser tests turn a text into a tree of roots, keys and
 * values, or into an error, without writing to the registry themselves. The registration tests
 * change the registry and read it back through the helpers below, comparing whole sets of subkeys
 * so that a stray or lost key shows. When they pass, they leave the application unregistered.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "platform/AppRegistration.h"
#include "platform/windows/AppIdRegistration.h"
#include "platform/windows/RegistryScript.h"
#include "settings/IniLocation.h"

namespace {

using murivo::kComAppId;
using murivo::RegistryScript;

// A key that cannot be opened gives an empty set, just like a key without subkeys; KeyExists tells
// the two apart.
std::set<std::wstring> SubkeysOf(HKEY parent, const wchar_t* path) {
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The call replaces the length with that of the name it found, so it is reset to the
        // buffer's capacity on each pass. Otherwise a long name after a short one would fail and
        // end the listing early.
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    RegCloseKey(key);
    return names;
}

// A null name reads the key's default value. A missing key or value, a type other than REG_SZ and
// a text that does not fit the buffer all give nullopt.
std::optional<std::wstring> StringValue(const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[512];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_ANY, &type, buffer, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::wstring(buffer);
}

// Any failure to open the key counts as absence.
bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(RegistryScript, ReadsTheProgramsScriptWithItsReplacement) {
    std::optional<std::wstring> text = murivo::LoadRegistryScript();
    ASSERT_TRUE(text);
    // The short replacement is easy to find again: it must turn up both as a key name and as a
    // value below.
    std::optional<RegistryScript> script = RegistryScript::Parse(*text, {{L"AppID", L"{X}"}});
    ASSERT_TRUE(script);
    ASSERT_EQ(script->Roots().size(), 1u);
    const auto& root = script->Roots()[0];
    EXPECT_EQ(root.hive, L"HKEY_CLASSES_ROOT");
    ASSERT_EQ(root.keys.size(), 1u);
    const auto& appIdKey = root.keys[0];
    EXPECT_EQ(appIdKey.name, L"AppID");
    // NoRemove marks a key shared with other programs, which unregistering must leave in place.
    EXPECT_TRUE(appIdKey.noRemove);
    ASSERT_EQ(appIdKey.subkeys.size(), 2u);
    EXPECT_EQ(appIdKey.subkeys[0].name, L"{X}");
    EXPECT_EQ(appIdKey.subkeys[0].defaultValue, L"Murivo");
    EXPECT_FALSE(appIdKey.subkeys[0].noRemove);
    EXPECT_EQ(appIdKey.subkeys[1].name, L"Murivo.EXE");
    // No default value is not the same as an empty one, so the optional itself is tested.
    EXPECT_FALSE(appIdKey.subkeys[1].defaultValue);
    using Values = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ(appIdKey.subkeys[1].values, (Values{{L"AppID", L"{X}"}}));
}

TEST(RegistryScript, QuotingAndReplacementsAreReadAsTheRegistrarReadsThem) {
    // Inside quotes, '' stands for one quote and %% for one percent sign, so 'It''s %NAME%'
    // becomes It's x. The replacement is given as "name", which shows that the case of its name
    // does not matter.
    std::optional<RegistryScript> script = RegistryScript::Parse(
        L"HKEY_CURRENT_USER { 'It''s %NAME%' = s '100%% {braces} = %Module%' }",
        {{L"name", L"x"}, {L"Module", L"\"C:\\a b\\m.exe\" 'q'"}});
    ASSERT_TRUE(script);
    const auto& key = script->Roots().at(0).keys.at(0);
    EXPECT_EQ(key.name, L"It's x");
    // A replacement is text, not script: its quotes and braces stay as they are.
    EXPECT_EQ(key.defaultValue, L"100% {braces} = \"C:\\a b\\m.exe\" 'q'");
}

TEST(RegistryScript, RefusesWhatItDoesNotKnow) {
    const wchar_t* scripts[] = {
        L"HKCR { k = d '1' }",         // a value type other than s
        L"HKCR { ForceRemove k }",     // a mark the program's script does not use
        L"HKXX { k }",                 // an unknown root
        L"HKCR { '%UNKNOWN%' }",       // a replacement nobody gave
        L"HKCR { k { val v = s 'x' }", // a missing brace
        L"HKCR { 'open }",             // an open quote
        L"HKCR { val v = s 'x' }",     // a value outside any key
    };
    for (const wchar_t* text : scripts) {
        // A fresh string for each script, so a message left by an earlier one cannot satisfy the
        // check.
        std::wstring error;
        EXPECT_FALSE(RegistryScript::Parse(text, {}, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// Against Wine's registry: what the switches leave behind.
TEST(RegistrationSwitches, RegisterWritesTheKeysAndUnregisterLeavesExactlyAppId) {
    const std::wstring guidKey = std::wstring(L"AppID\\") + kComAppId;
    const std::wstring exeKey = L"AppID\\Murivo.EXE";
    ASSERT_TRUE(murivo::UnregisterApplication()); // a clean start, whatever ran before
    // Other programs may have keys here too. Later checks compare with this set, so they do not
    // depend on what else is registered.
    const std::set<std::wstring> before = SubkeysOf(HKEY_CLASSES_ROOT, L"AppID");
    ASSERT_EQ(before.count(kComAppId), 0u);

    ASSERT_TRUE(murivo::RegisterApplication(murivo::ExecutablePath()));
    EXPECT_EQ(StringValue(guidKey, nullptr), L"Murivo");
    EXPECT_EQ(StringValue(exeKey, L"AppID"), std::wstring(kComAppId));
    // The expected set is the earlier one plus exactly the two keys of this application.
    std::set<std::wstring> registered = before;
    registered.insert(kComAppId);
    registered.insert(L"Murivo.EXE");
    EXPECT_EQ(SubkeysOf(HKEY_CLASSES_ROOT, L"AppID"), registered);
    // Registering again changes nothing.
    ASSERT_TRUE(murivo::RegisterApplication(murivo::ExecutablePath()));
    EXPECT_EQ(SubkeysOf(HKEY_CLASSES_ROOT, L"AppID"), registered);

    ASSERT_TRUE(murivo::UnregisterApplication());
    // Needed besides the set comparison: if AppID had no subkeys before, a deleted AppID and an
    // empty one would both compare equal to `before`.
    EXPECT_TRUE(KeyExists(L"AppID"));
    EXPECT_FALSE(KeyExists(guidKey));
    EXPECT_FALSE(KeyExists(exeKey));
    EXPECT_EQ(SubkeysOf(HKEY_CLASSES_ROOT, L"AppID"), before);
    // Unregistering what is not there is no error.
    EXPECT_TRUE(murivo::UnregisterApplication());
}

TEST(RegistrationSwitches, AKeyThatGainedForeignSubkeysIsKeptAndReported) {
    ASSERT_TRUE(murivo::RegisterApplication(murivo::ExecutablePath()));
    const std::wstring foreign = std::wstring(L"AppID\\") + kComAppId + L"\\SomeoneElse";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, foreign.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The kept key makes the result false, but the work does not stop there: the Murivo.EXE key is
    // removed all the same.
    EXPECT_FALSE(murivo::UnregisterApplication());
    EXPECT_TRUE(KeyExists(foreign));
    EXPECT_FALSE(KeyExists(L"AppID\\Murivo.EXE"));

    // Once the foreign subkey is gone, a second call removes what the first one kept, so a partial
    // unregistration can be completed later.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, foreign.c_str());
    EXPECT_TRUE(murivo::UnregisterApplication());
    EXPECT_FALSE(KeyExists(std::wstring(L"AppID\\") + kComAppId));
}

} // namespace
