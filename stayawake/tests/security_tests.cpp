// The descriptor built with the system's own security functions, the installer against the
// real registry of the test prefix, and the program's resources.
#include "stayawake/Installer.h"
#include "stayawake/KeySecurity.h"
#include "stayawake/StayawakeIds.h"
#include "stayawake/tests/FakeSystem.h"
#include "stayawake/tests/TestSupport.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(KeySecurity, GrantsFullControlToAdministratorsAndSystemAndReadWriteToUsers) {
    WindowsRegistryApi api;
    KeySecurity security;
    // Both steps run through the real WindowsRegistryApi, so a failure here comes from the
    // system's own functions.
    ASSERT_TRUE(security.InitDescriptor(api));
    ASSERT_TRUE(security.AttachDacl(api));
    EXPECT_TRUE(IsValidSecurityDescriptor(security.Descriptor()));
    EXPECT_TRUE(IsValidAcl(const_cast<ACL*>(security.Dacl())));

    BOOL present = FALSE, defaulted = TRUE;
    ACL* dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(security.Descriptor(), &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    // defaulted must come back FALSE, because the DACL was set explicitly rather than by a default
    // mechanism.
    EXPECT_FALSE(defaulted);
    EXPECT_EQ(GrantsOf(dacl), OpenedKeyGrants());
    // Users may read and write values and make subkeys, but neither delete keys nor change
    // their security.
    EXPECT_EQ(kUsersKeyAccess & (DELETE | WRITE_DAC | WRITE_OWNER), 0u);
    // With the check above, this proves KEY_READ | KEY_WRITE carries none of the delete, DACL or
    // owner rights.
    EXPECT_EQ(kUsersKeyAccess, ACCESS_MASK(KEY_READ | KEY_WRITE));
}

// What each token may do under the descriptor, by AccessCheck.
TEST(KeySecurity, AccessCheckGivesAUsersOnlyTokenReadWriteButNotControl) {
    WindowsRegistryApi api;
    KeySecurity security;
    ASSERT_TRUE(security.InitDescriptor(api));
    ASSERT_TRUE(security.AttachDacl(api));
    TestTokens tokens;
    ASSERT_NE(tokens.full, nullptr);
    ASSERT_NE(tokens.usersOnly, nullptr) << "no restricted token: error " << GetLastError();
    // The unrestricted test user is an administrator, so it is granted KEY_ALL_ACCESS in full.
    EXPECT_EQ(GrantedAccess(security.Descriptor(), tokens.full, KEY_ALL_ACCESS), ACCESS_MASK(KEY_ALL_ACCESS));
    // What an ordinary user's program asks for when it opens a power-policy key: each must be
    // granted in full on its own.
    for (ACCESS_MASK wanted : {ACCESS_MASK(KEY_READ), ACCESS_MASK(KEY_WRITE), ACCESS_MASK(KEY_READ | KEY_WRITE),
                               kUsersKeyAccess, ACCESS_MASK(KEY_QUERY_VALUE | KEY_SET_VALUE)})
        EXPECT_EQ(GrantedAccess(security.Descriptor(), tokens.usersOnly, wanted), wanted) << std::hex << wanted;
    // Each control right comes back 0. KEY_ALL_ACCESS also comes back 0 as a whole, because
    // GrantedAccess answers 0 when any wanted bit is refused.
    for (ACCESS_MASK control : {ACCESS_MASK(WRITE_DAC), ACCESS_MASK(WRITE_OWNER), ACCESS_MASK(DELETE),
                                ACCESS_MASK(KEY_ALL_ACCESS)})
        EXPECT_EQ(GrantedAccess(security.Descriptor(), tokens.usersOnly, control), 0u) << std::hex << control;
}

// The PowerCfg keys in the prefix's own registry: created for the test, removed after it.
class RealRegistry : public ::testing::Test {
protected:
    // Both paths are relative to their roots: HKEY_LOCAL_MACHINE and HKEY_USERS.
    static constexpr const wchar_t* kMachinePowerCfg =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\PowerCfg";
    static constexpr const wchar_t* kUserPowerCfg = L".DEFAULT\\Control Panel\\PowerCfg";

    // Wine's prefix has the machine PowerCfg key with a few values but none of the keys the
    // installer changes; only those are made here and removed again.
    void SetUp() override {
        // If any owned key already exists, the test is skipped. TearDown deletes whole trees and
        // would otherwise remove the prefix's own data.
        for (const auto& [root, path] : Owned()) {
            HKEY existing = nullptr;
            if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS) {
                RegCloseKey(existing);
                GTEST_SKIP() << "this prefix has " << Narrow(path) << " of its own; it is left alone";
            }
        }
        // Set only after the check, so TearDown leaves a skipped test's prefix untouched.
        created_ = true;
        const std::wstring machine = kMachinePowerCfg;
        // Subkey 12 lists before 2 by name. 2\Deeper adds a grandchild that the run must not
        // change.
        for (const wchar_t* sub : {L"\\GlobalPowerPolicy", L"\\PowerPolicies\\0", L"\\PowerPolicies\\1",
                                   L"\\PowerPolicies\\12", L"\\PowerPolicies\\2\\Deeper"})
            Create(HKEY_LOCAL_MACHINE, machine + sub);
        const std::wstring user = kUserPowerCfg;
        for (const wchar_t* sub : {L"\\GlobalPowerPolicy", L"\\PowerPolicies\\0", L"\\PowerPolicies\\3"})
            Create(HKEY_USERS, user + sub);
    }

    void TearDown() override {
        if (!created_) return;
        for (const auto& [root, path] : Owned()) {
            EXPECT_EQ(RegDeleteTreeW(root, path.c_str()), ERROR_SUCCESS) << Narrow(path);
            RegDeleteKeyW(root, path.c_str());
        }
    }

    // Under HKEY_USERS the whole .DEFAULT PowerCfg key is owned. Under HKLM only two of its
    // children are owned, because the machine PowerCfg key belongs to the prefix.
    static std::vector<std::pair<HKEY, std::wstring>> Owned() {
        return {{HKEY_LOCAL_MACHINE, std::wstring(kMachinePowerCfg) + L"\\GlobalPowerPolicy"},
                {HKEY_LOCAL_MACHINE, std::wstring(kMachinePowerCfg) + L"\\PowerPolicies"},
                {HKEY_USERS, kUserPowerCfg}};
    }

    static void Create(HKEY root, const std::wstring& path) {
        HKEY key = nullptr;
        // An ASSERT inside a void helper returns only from the helper, so the test itself goes on
        // after a failed create.
        ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static std::vector<Grant> GrantsOfKey(HKEY root, const std::wstring& path) {
        HKEY key = nullptr;
        // READ_CONTROL is enough to read a key's DACL. A key that cannot be opened gives an empty
        // list, which never equals OpenedKeyGrants.
        if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return {};
        // There is no retry with a larger buffer: a descriptor over 4096 bytes makes
        // RegGetKeySecurity fail, and the key then reads as empty.
        std::vector<BYTE> buffer(4096);
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &length);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? GrantsOf(PSECURITY_DESCRIPTOR(buffer.data())) : std::vector<Grant>{};
    }

    bool created_ = false;
};

TEST_F(RealRegistry, InstallerOpensUpTheKeysAndTheirDirectSubkeys) {
    std::wstring machine = std::wstring(kMachinePowerCfg);
    std::wstring user = std::wstring(kUserPowerCfg);
    // Read before the run, so the check after it compares against the prefix's own descriptor.
    std::vector<Grant> before = GrantsOfKey(HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\2\\Deeper");
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before, OpenedKeyGrants());

    FakePower power;  // only the power schemes are stood in for
    // None of these six names is the exact one, so the run writes one new scheme. This FakePower
    // has no registry, so no machine key is added for the new scheme.
    for (UINT i = 0; i < 6; ++i) power.AddScheme(i, L"Scheme " + std::to_wstring(i));
    WindowsRegistryApi registry;
    AlertCapture alerts;
    EXPECT_EQ(RunInstaller(power, registry), 0);
    EXPECT_TRUE(alerts.boxes.empty());

    // Every key the run must open: both named key pairs and the direct subkeys created in SetUp,
    // in whatever order they are enumerated.
    const std::pair<HKEY, std::wstring> opened[] = {
        {HKEY_LOCAL_MACHINE, machine + L"\\GlobalPowerPolicy"},
        {HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies"},
        {HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\0"},
        {HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\1"},
        {HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\12"},
        {HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\2"},
        {HKEY_USERS, user + L"\\GlobalPowerPolicy"},
        {HKEY_USERS, user + L"\\PowerPolicies"},
        {HKEY_USERS, user + L"\\PowerPolicies\\0"},
        {HKEY_USERS, user + L"\\PowerPolicies\\3"},
    };
    for (const auto& [root, path] : opened) EXPECT_EQ(GrantsOfKey(root, path), OpenedKeyGrants()) << Narrow(path);
    // Only direct subkeys are changed.
    EXPECT_EQ(GrantsOfKey(HKEY_LOCAL_MACHINE, machine + L"\\PowerPolicies\\2\\Deeper"), before);
    // The parent PowerCfg keys keep theirs.
    EXPECT_NE(GrantsOfKey(HKEY_LOCAL_MACHINE, machine), OpenedKeyGrants());
}

TEST(Resources, TheProgramCarriesIconAboutBoxMenuAcceleratorsManifestAndVersion) {
    // Loaded as a data file, so its resources can be read without running any of its code.
    HMODULE exe = LoadLibraryExW(STAYAWAKE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr) << "error " << GetLastError();
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(IDI_STAYAWAKE), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(IDD_ABOUTBOX), RT_DIALOG), nullptr);
    // Resource id 1 of type RT_MANIFEST is the manifest the loader reads for an executable.
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);

    HMENU menu = LoadMenuW(exe, MAKEINTRESOURCEW(IDR_STAYAWAKE_MENU));
    ASSERT_NE(menu, nullptr);
    // Two top-level menus, each checked through the first item of its submenu.
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), UINT(IDM_EXIT));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), UINT(IDM_ABOUT));
    DestroyMenu(menu);

    HACCEL accel = LoadAcceleratorsW(exe, MAKEINTRESOURCEW(IDR_STAYAWAKE_ACCEL));
    ASSERT_NE(accel, nullptr);
    ACCEL entries[8];
    int count = CopyAcceleratorTableW(accel, entries, 8);
    // The table holds three accelerators, all bound to IDM_ABOUT.
    EXPECT_EQ(count, 3);
    for (int i = 0; i < count; ++i) EXPECT_EQ(entries[i].cmd, WORD(IDM_ABOUT));
    DestroyAcceleratorTable(accel);

    HRSRC version = FindResourceW(exe, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(version, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(exe, version)));
    DWORD size = SizeofResource(exe, version);
    // The version block is searched as raw UTF-16 text, which finds its strings without parsing
    // the VS_VERSIONINFO structure. An odd trailing byte is dropped by the division.
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    EXPECT_NE(text.find(L"Stayawake.exe"), std::wstring::npos);
    EXPECT_NE(text.find(L"Travo power scheme installer"), std::wstring::npos);
    FreeLibrary(exe);
}

}  // namespace
