#include "stayawake/Installer.h"
#include "stayawake/Alert.h"
#include "stayawake/KeySecurity.h"
#include <shlwapi.h>
#include <cwchar>

const wchar_t kSchemeName[] = L"Travo, Always On";
const wchar_t kSchemeDescription[] =
    L"Power scheme for Travo car computer system. Keep monitor always on and never enter standby mode";
const wchar_t kAlertCaption[] = L"PowerCfg";
const wchar_t kCreateSchemeFailed[] = L"Create powerscheme failed\n\nExitcode 0x%X";
const wchar_t kAccessDenied[] = L"Access denied, \n\nplease run Stayawake.exe as a system administrator";
const wchar_t kInitDescriptorFailed[] = L"InitializeSecurityDescriptor failed\n\nExitcode 0x%X";
const wchar_t kSetDaclFailed[] = L"SetSecurityDescriptorDacl failed\n\nExitcode 0x%X";

const wchar_t kMachineGlobalPolicyKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\PowerCfg\\GlobalPowerPolicy";
const wchar_t kMachinePoliciesKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\PowerCfg\\PowerPolicies";
const wchar_t kDefaultUserGlobalPolicyKey[] = L".DEFAULT\\Control Panel\\PowerCfg\\GlobalPowerPolicy";
const wchar_t kDefaultUserPoliciesKey[] = L".DEFAULT\\Control Panel\\PowerCfg\\PowerPolicies";

namespace {

// A key that keeps failing to enumerate (deleted under us, a handle without the right) fails
// at every index and never reports the end; this many failures in a row end its subkeys.
constexpr int kMaxEnumFailuresInRow = 8;
// Bound on the search for a free index when the enumeration could not see every scheme.
constexpr int kMaxIndexProbes = 256;

void Warn(const wchar_t* text) { ShowAlert(nullptr, text, kAlertCaption, MB_ICONWARNING); }

// The error text with the calling thread's last error code in it.
void WarnLastError(const wchar_t* format) {
    unsigned code = static_cast<unsigned>(GetLastError());
    wchar_t text[100];
    std::swprintf(text, 100, format, code);
    Warn(text);
}

class RegKey {
public:
    explicit RegKey(RegistryApi& api) : api_(api) {}
    virtual ~RegKey() {
        if (key_) api_.CloseKey(key_);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    bool Open(HKEY parent, const wchar_t* path) {
        HKEY key = nullptr;
        if (api_.OpenKey(parent, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
        key_ = key;
        return true;
    }
    HKEY Get() const { return key_; }

private:
    RegistryApi& api_;
    HKEY key_ = nullptr;
};

bool CreateScheme(PowerApi& power, const SchemeSearch& search, bool sawEveryScheme) {
    UINT index = search.highestIndex + 1;
    if (!sawEveryScheme) {
        // Schemes after the point where the enumeration failed were never seen; writing over
        // one of them would replace it, so step past every index that is already taken.
        POWER_POLICY taken;
        for (int probe = 0; probe < kMaxIndexProbes && power.ReadScheme(index, &taken); ++probe) ++index;
    }
    POWER_POLICY policy = {};
    // A failing read may leave no code of its own; an older one would only mislead.
    SetLastError(ERROR_SUCCESS);
    if (!power.GetCurrentPolicies(&policy)) return false;  // never write a scheme from a policy not read
    policy.user.IdleTimeoutAc = 0;
    policy.user.IdleTimeoutDc = 0;
    policy.user.VideoTimeoutAc = 0;
    policy.user.VideoTimeoutDc = 0;
    wchar_t name[sizeof(kSchemeName) / sizeof(wchar_t)];
    wchar_t description[sizeof(kSchemeDescription) / sizeof(wchar_t)];
    std::wmemcpy(name, kSchemeName, sizeof(kSchemeName) / sizeof(wchar_t));
    std::wmemcpy(description, kSchemeDescription, sizeof(kSchemeDescription) / sizeof(wchar_t));
    return power.WriteScheme(&index, name, description, &policy) != FALSE;
}

void SetSecurity(RegistryApi& registry, HKEY parent, const wchar_t* path, KeySecurity& security) {
    RegKey key(registry);
    if (key.Open(parent, path)) registry.SetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, security.Descriptor());
}

// The PowerPolicies key itself, then each of its direct subkeys.
void SetPoliciesSecurity(RegistryApi& registry, HKEY root, const wchar_t* path, KeySecurity& security) {
    RegKey policies(registry);
    if (!policies.Open(root, path)) return;
    registry.SetKeySecurity(policies.Get(), DACL_SECURITY_INFORMATION, security.Descriptor());
    int failuresInRow = 0;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kSubkeyNameChars];
        DWORD length = kSubkeyNameChars;
        LONG rc = registry.EnumKey(policies.Get(), index, name, &length);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) {
            failuresInRow = 0;
            SetSecurity(registry, policies.Get(), name, security);
            continue;
        }
        if (rc == ERROR_MORE_DATA) continue;  // a name too long for the buffer: only that entry is skipped
        if (rc == ERROR_ACCESS_DENIED) Warn(kAccessDenied);
        if (++failuresInRow >= kMaxEnumFailuresInRow) break;
    }
}

}  // namespace

BOOLEAN CALLBACK OnPowerScheme(UINT index, DWORD, LPWSTR name, DWORD, LPWSTR, PPOWER_POLICY, LPARAM context) {
    auto* search = reinterpret_cast<SchemeSearch*>(context);
    if (!search || search->check != kSchemeSearchCheck) return FALSE;
    if (name && StrCmpW(name, kSchemeName) == 0) search->foundIndex = static_cast<int>(index);
    if (index > search->highestIndex) search->highestIndex = index;
    return TRUE;
}

int RunInstaller(PowerApi& power, RegistryApi& registry) {
    SchemeSearch search;
    bool sawEveryScheme = power.EnumSchemes(&OnPowerScheme, reinterpret_cast<LPARAM>(&search)) != FALSE;
    if (!sawEveryScheme) WarnLastError(kCreateSchemeFailed);

    if (!power.CanUserWriteScheme()) {
        Warn(kAccessDenied);
        return 1;
    }
    // An existing scheme of this name is left as it is.
    if (search.foundIndex < 0 && !CreateScheme(power, search, sawEveryScheme)) {
        WarnLastError(kCreateSchemeFailed);
        return 1;
    }

    KeySecurity security;
    if (!security.InitDescriptor(registry)) {
        WarnLastError(kInitDescriptorFailed);
        return 0;
    }
    if (!security.AttachDacl(registry)) {
        WarnLastError(kSetDaclFailed);
        return 0;
    }
    SetSecurity(registry, HKEY_LOCAL_MACHINE, kMachineGlobalPolicyKey, security);
    SetPoliciesSecurity(registry, HKEY_LOCAL_MACHINE, kMachinePoliciesKey, security);
    SetSecurity(registry, HKEY_USERS, kDefaultUserGlobalPolicyKey, security);
    SetPoliciesSecurity(registry, HKEY_USERS, kDefaultUserPoliciesKey, security);
    return 0;
}
