/*
 * Fake registry and power-management seams that behave like Windows for the installer tests.
 * FakeRegistry stores keys in a map keyed by upper-cased path, each with a self-relative security
 * descriptor, and maps handles to paths. FakePower stores schemes by index; when it is given a
 * registry, it adds a machine PowerPolicies subkey for each scheme it adds or writes. Public flags
 * make chosen calls fail with a chosen error, and counters record what the installer did.
 * OpenKeyAs checks a key's stored descriptor against a real token through AccessCheck.
 */
#include "stayawake/tests/FakeSystem.h"
#include "stayawake/Installer.h"
#include "stayawake/KeySecurity.h"
#include <sddl.h>
#include <algorithm>
#include <cstring>
#include <cwctype>

// Full paths as the fake stores them. Each starts with one of the root names that the constructor
// maps to the predefined handles.
const std::wstring kFakeMachinePolicies = std::wstring(L"HKLM\\") + kMachinePoliciesKey;
const std::wstring kFakeMachineGlobal = std::wstring(L"HKLM\\") + kMachineGlobalPolicyKey;
const std::wstring kFakeUserPolicies = std::wstring(L"HKU\\") + kDefaultUserPoliciesKey;
const std::wstring kFakeUserGlobal = std::wstring(L"HKU\\") + kDefaultUserGlobalPolicyKey;

namespace {

// Copies a descriptor into one contiguous buffer, so a Key owns its security apart from any ACL
// buffer the caller holds. A self-relative descriptor is copied as it is, an absolute one is
// converted, and a failed conversion yields an empty vector.
std::vector<BYTE> SelfRelative(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    if (control & SE_SELF_RELATIVE) {
        const BYTE* p = static_cast<const BYTE*>(descriptor);
        return std::vector<BYTE>(p, p + GetSecurityDescriptorLength(descriptor));
    }
    DWORD length = 0;
    // The first call, made without a buffer, only reports the length that is needed.
    MakeSelfRelativeSD(descriptor, nullptr, &length);
    std::vector<BYTE> out(length);
    if (!MakeSelfRelativeSD(descriptor, out.data(), &length)) out.clear();
    return out;
}

std::vector<BYTE> FromSddl(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::vector<BYTE> out;
    // An SDDL string that fails to parse gives an empty vector. A parsed descriptor is freed with
    // LocalFree once it has been copied.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        out = SelfRelative(descriptor);
        LocalFree(descriptor);
    }
    return out;
}

}  // namespace

FakeRegistry::FakeRegistry() {
    // A key as Windows sets it up: administrators and the system in full, users may read.
    defaultSecurity_ = FromSddl(L"D:(A;;KA;;;BA)(A;;KA;;;SY)(A;;KR;;;BU)");
    // OpenKey resolves a parent handle to its path through this map, so the two roots are entered
    // here from the start.
    handles_[HKEY_LOCAL_MACHINE] = L"HKLM";
    handles_[HKEY_USERS] = L"HKU";
}

// Lookups ignore case: "hklm\\a" and "HKLM\\A" fold to the same map key.
std::wstring FakeRegistry::Fold(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

// Adds missing ancestors first, recursively. It stops at a path whose only backslash is its last
// one, so AddKey("HKLM\\A\\B") also adds "HKLM\\A" but never adds "HKLM". An existing key is
// returned as it is, so its security and flags survive a second AddKey.
FakeRegistry::Key& FakeRegistry::AddKey(const std::wstring& fullPath) {
    size_t slash = fullPath.rfind(L'\\');
    if (slash != std::wstring::npos && slash > 0 && !Find(fullPath.substr(0, slash)) &&
        fullPath.find(L'\\') != slash)  // roots themselves are not keys of the map
        AddKey(fullPath.substr(0, slash));
    auto it = keys_.find(Fold(fullPath));
    if (it != keys_.end()) return it->second;
    // Only the map key is folded; path keeps the case the caller gave.
    Key& key = keys_[Fold(fullPath)];
    key.path = fullPath;
    key.security = defaultSecurity_;
    return key;
}

FakeRegistry::Key* FakeRegistry::Find(const std::wstring& fullPath) {
    auto it = keys_.find(Fold(fullPath));
    return it == keys_.end() ? nullptr : &it->second;
}

// Returns only direct children, meaning entries under the folded prefix whose remainder has no
// further backslash. The pairs are sorted by folded name, while the second member keeps each
// name's stored case: children "2", "10" and "Ab" come back as "10", "2", "Ab".
std::vector<std::wstring> FakeRegistry::SubkeyNames(const std::wstring& fullPath) const {
    // Windows keeps subkeys sorted by their upper-case names: "10" comes before "2".
    std::wstring prefix = Fold(fullPath) + L"\\";
    std::vector<std::pair<std::wstring, std::wstring>> found;
    for (const auto& [folded, key] : keys_) {
        if (folded.compare(0, prefix.size(), prefix) != 0) continue;
        std::wstring rest = folded.substr(prefix.size());
        if (rest.empty() || rest.find(L'\\') != std::wstring::npos) continue;
        found.push_back({rest, key.path.substr(prefix.size())});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> names;
    for (auto& f : found) names.push_back(f.second);
    return names;
}

const std::wstring* FakeRegistry::PathOf(HKEY key) const {
    auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : &it->second;
}

BOOL FakeRegistry::InitializeDescriptor(SECURITY_DESCRIPTOR* descriptor) {
    if (initFails) {
        SetLastError(initError);
        return FALSE;
    }
    return ::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION);
}

BOOL FakeRegistry::SetDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, ACL* dacl) {
    if (daclFails) {
        SetLastError(daclError);
        return FALSE;
    }
    return ::SetSecurityDescriptorDacl(descriptor, TRUE, dacl, FALSE);
}

LONG FakeRegistry::OpenKey(HKEY parent, const wchar_t* subKey, REGSAM access, HKEY* key) {
    // Each requested access mask is recorded, even when the open fails.
    requestedAccess_.push_back(access);
    *key = nullptr;
    const std::wstring* parentPath = PathOf(parent);
    if (!parentPath) return ERROR_INVALID_HANDLE;
    std::wstring path = *parentPath + L"\\" + subKey;
    Key* found = Find(path);
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (found->denyOpen) return ERROR_ACCESS_DENIED;
    // New handles come from a counter that steps by 4 and is never reused. Each handle maps to the
    // key's stored path.
    HKEY handle = reinterpret_cast<HKEY>(nextHandle_);
    nextHandle_ += 4;
    handles_[handle] = found->path;
    *key = handle;
    return ERROR_SUCCESS;
}

// Runs a real AccessCheck of the token against the key's DACL. AccessCheck needs an owner and a
// group, so the DACL is placed in a new absolute descriptor with the Administrators SID as both.
// The key generic mapping translates generic rights. The result is 0 on any failure or denial, and
// otherwise the granted mask.
ACCESS_MASK GrantedAccess(PSECURITY_DESCRIPTOR descriptor, HANDLE token, ACCESS_MASK wanted) {
    BOOL present = FALSE, defaulted = FALSE;
    ACL* dacl = nullptr;
    if (!token || !descriptor || !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return 0;
    UniqueSid owner;
    if (!owner.Allocate(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS)) return 0;
    SECURITY_DESCRIPTOR checked;
    if (!InitializeSecurityDescriptor(&checked, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&checked, present, dacl, FALSE) ||
        !SetSecurityDescriptorOwner(&checked, owner.Get(), FALSE) ||
        !SetSecurityDescriptorGroup(&checked, owner.Get(), FALSE))
        return 0;
    GENERIC_MAPPING mapping = {KEY_READ, KEY_WRITE, KEY_EXECUTE, KEY_ALL_ACCESS};
    BYTE privileges[256];
    DWORD privilegesLength = sizeof(privileges);
    DWORD granted = 0;
    BOOL status = FALSE;
    BOOL ok = AccessCheck(&checked, token, wanted, &mapping, reinterpret_cast<PRIVILEGE_SET*>(privileges),
                          &privilegesLength, &granted, &status);
    return ok && status ? granted : 0;
}

// Succeeds only when every requested bit is granted. For example, asking for KEY_READ | KEY_WRITE
// against the default descriptor, which grants users only KEY_READ, returns ERROR_ACCESS_DENIED.
LONG FakeRegistry::OpenKeyAs(HANDLE token, const std::wstring& fullPath, REGSAM access) {
    Key* found = Find(fullPath);
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (found->denyOpen || found->security.empty()) return ERROR_ACCESS_DENIED;
    return GrantedAccess(PSECURITY_DESCRIPTOR(found->security.data()), token, access) == access ? ERROR_SUCCESS
                                                                                                : ERROR_ACCESS_DENIED;
}

LONG FakeRegistry::SetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
    const std::wstring* path = PathOf(key);
    Key* found = path ? Find(*path) : nullptr;
    if (!found) return ERROR_INVALID_HANDLE;
    if (!descriptor || !IsValidSecurityDescriptor(descriptor)) return ERROR_INVALID_SECURITY_DESCR;
    // The descriptor is stored as a copy, and for each key the call records what was set and
    // counts the write.
    found->security = SelfRelative(descriptor);
    found->lastWhat = what;
    ++found->securityWrites;
    return ERROR_SUCCESS;
}

LONG FakeRegistry::EnumKey(HKEY key, DWORD index, wchar_t* name, DWORD* nameLength) {
    const std::wstring* path = PathOf(key);
    Key* found = path ? Find(*path) : nullptr;
    if (!found) return ERROR_INVALID_HANDLE;
    // The injected errors are checked before the end of the list, so a key set to fail never
    // reports ERROR_NO_MORE_ITEMS, even at indexes past its last subkey.
    if (found->enumError != ERROR_SUCCESS) return found->enumError;
    if (found->deniedEnumIndexes.count(index)) return ERROR_ACCESS_DENIED;
    std::vector<std::wstring> names = SubkeyNames(found->path);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::wstring& n = names[index];
    // The length is in characters and must leave room for the terminator. A 20-character name
    // needs 21, so the installer's 20-character buffer gets ERROR_MORE_DATA. On success the
    // returned length excludes the terminator.
    if (n.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    std::wmemcpy(name, n.c_str(), n.size() + 1);
    *nameLength = static_cast<DWORD>(n.size());
    return ERROR_SUCCESS;
}

LONG FakeRegistry::CloseKey(HKEY key) {
    // The predefined roots are never removed from the handle map. Closing an unknown or already
    // closed handle reports ERROR_INVALID_HANDLE.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_USERS) return ERROR_SUCCESS;
    return handles_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

FakePower::FakePower(FakeRegistry* registry) : registry_(registry) {
    // A distinctive policy, so a test sees that everything but the four timeouts is kept.
    std::memset(&current, 0x5A, sizeof(current));
    // These timeouts are nonzero, so a zero in a written scheme shows that the installer changed
    // it. The spindown values are not among the four fields that the installer zeroes.
    current.user.IdleTimeoutAc = 1800;
    current.user.IdleTimeoutDc = 600;
    current.user.VideoTimeoutAc = 1200;
    current.user.VideoTimeoutDc = 300;
    current.user.SpindownTimeoutAc = 3600;
    current.user.SpindownTimeoutDc = 900;
}

// Replaces any scheme at the same index. The matching machine subkey is named by the decimal
// index.
void FakePower::AddScheme(UINT index, const std::wstring& name) {
    schemes[index] = {name, name + L" scheme", current};
    if (registry_) registry_->AddKey(kFakeMachinePolicies + L"\\" + std::to_wstring(index));
}

BOOLEAN FakePower::EnumSchemes(PWRSCHEMESENUMPROC callback, LPARAM context) {
    ++enumCalls;
    // The schemes are the subkeys of the user's PowerPolicies key, so they come in registry order.
    std::vector<UINT> order;
    for (const auto& s : schemes) order.push_back(s.first);
    // Comparing the decimal strings gives registry order: indexes 0 to 10 come as 0, 1, 10, 2, 3,
    // and so on.
    std::sort(order.begin(), order.end(),
              [](UINT a, UINT b) { return std::to_wstring(a) < std::to_wstring(b); });
    int reported = 0;
    for (UINT index : order) {
        // A non-negative enumFailsAfter of n reports n schemes and then returns FALSE with
        // enumError. With 0, no callback runs.
        if (enumFailsAfter >= 0 && reported == enumFailsAfter) break;
        // The callback receives a copy and separate buffers, with sizes in bytes that include the
        // terminator, so it cannot change the stored scheme.
        Scheme copy = schemes[index];
        std::vector<wchar_t> name(copy.name.begin(), copy.name.end());
        name.push_back(L'\0');
        std::vector<wchar_t> description(copy.description.begin(), copy.description.end());
        description.push_back(L'\0');
        ++callbacks;
        ++reported;
        // A callback that returns FALSE ends the enumeration early, and the result is still
        // success.
        if (!callback(index, static_cast<DWORD>(name.size() * sizeof(wchar_t)), name.data(),
                      static_cast<DWORD>(description.size() * sizeof(wchar_t)), description.data(), &copy.policy,
                      context))
            return TRUE;
    }
    if (enumFailsAfter >= 0) {
        SetLastError(enumError);
        return FALSE;
    }
    return TRUE;
}

BOOLEAN FakePower::CanUserWriteScheme() {
    if (userMayWrite) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOLEAN FakePower::ReadScheme(UINT index, POWER_POLICY* policy) {
    // Every probed index is recorded, whether or not a scheme exists there.
    reads.push_back(index);
    auto it = schemes.find(index);
    if (it == schemes.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    *policy = it->second.policy;
    return TRUE;
}

BOOLEAN FakePower::GetCurrentPolicies(POWER_POLICY* policy) {
    if (currentFails) {
        SetLastError(currentError);
        return FALSE;
    }
    *policy = current;
    return TRUE;
}

// The write-permission check comes before the injected failure. The index is used as given and any
// scheme already there is overwritten.
BOOLEAN FakePower::WriteScheme(UINT* index, wchar_t* name, wchar_t* description, POWER_POLICY* policy) {
    if (!userMayWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (writeFails) {
        SetLastError(writeError);
        return FALSE;
    }
    ++writes;
    schemes[*index] = {name, description, *policy};
    if (registry_) registry_->AddKey(kFakeMachinePolicies + L"\\" + std::to_wstring(*index));
    return TRUE;
}

void InstallFreshMachine(FakeRegistry& registry, FakePower& power) {
    registry.AddKey(kFakeMachineGlobal);
    registry.AddKey(kFakeMachinePolicies);
    registry.AddKey(kFakeUserGlobal);
    registry.AddKey(kFakeUserPolicies);
    const wchar_t* names[] = {L"Home/Office Desk", L"Portable/Laptop", L"Presentation",
                              L"Always On", L"Minimal Power Management", L"Max Battery"};
    // Six schemes at indexes 0 to 5. AddScheme gives each one a machine subkey, and this loop adds
    // the matching default-user subkey.
    for (UINT i = 0; i < 6; ++i) {
        power.AddScheme(i, names[i]);
        registry.AddKey(kFakeUserPolicies + L"\\" + std::to_wstring(i));
    }
}
