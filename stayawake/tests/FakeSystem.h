#pragma once
// Stand-ins for a Windows machine's power schemes and power-policy registry keys, answering
// the way Windows does: schemes enumerated with their indexes in registry order, a per-user
// right to write schemes, keys with subkeys whose security can be read back.
#include "stayawake/SystemApis.h"
#include <map>
#include <set>
#include <string>
#include <vector>

// What the token is granted of wanted under the descriptor's DACL, by AccessCheck with the
// registry's mapping; 0 when refused. The DACL is copied into a descriptor of its own with an
// owner and a group, which AccessCheck requires and the keys' descriptors need not carry.
ACCESS_MASK GrantedAccess(PSECURITY_DESCRIPTOR descriptor, HANDLE token, ACCESS_MASK wanted);

class FakeRegistry : public RegistryApi {
public:
    struct Key {
        std::wstring path;               // as created, e.g. L"HKLM\\SOFTWARE\\..."
        std::vector<BYTE> security;      // self-relative descriptor
        int securityWrites = 0;
        bool denyOpen = false;           // opening it fails with ERROR_ACCESS_DENIED
        std::set<DWORD> deniedEnumIndexes;  // RegEnumKeyExW answers ERROR_ACCESS_DENIED there
        LONG enumError = ERROR_SUCCESS;     // when set, the answer at every index
        SECURITY_INFORMATION lastWhat = 0;
    };

    FakeRegistry();
    ~FakeRegistry() override = default;

    // root is L"HKLM" or L"HKU"; every missing parent is created too. New keys get the
    // descriptor given by SetDefaultSecurity.
    Key& AddKey(const std::wstring& fullPath);
    Key* Find(const std::wstring& fullPath);
    std::vector<std::wstring> SubkeyNames(const std::wstring& fullPath) const;
    void SetDefaultSecurity(const std::vector<BYTE>& descriptor) { defaultSecurity_ = descriptor; }
    size_t OpenHandles() const { return handles_.size(); }
    // Opening a key as the given user would: ERROR_ACCESS_DENIED unless the key's security
    // grants every bit of access to the token.
    LONG OpenKeyAs(HANDLE token, const std::wstring& fullPath, REGSAM access);
    const std::vector<REGSAM>& RequestedAccess() const { return requestedAccess_; }

    BOOL initFails = FALSE;
    DWORD initError = 0;
    BOOL daclFails = FALSE;
    DWORD daclError = 0;

    BOOL InitializeDescriptor(SECURITY_DESCRIPTOR* descriptor) override;
    BOOL SetDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, ACL* dacl) override;
    LONG OpenKey(HKEY parent, const wchar_t* subKey, REGSAM access, HKEY* key) override;
    LONG SetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) override;
    LONG EnumKey(HKEY key, DWORD index, wchar_t* name, DWORD* nameLength) override;
    LONG CloseKey(HKEY key) override;

private:
    static std::wstring Fold(const std::wstring& s);
    const std::wstring* PathOf(HKEY key) const;

    std::map<std::wstring, Key> keys_;  // by case-folded path
    std::map<HKEY, std::wstring> handles_;
    std::vector<REGSAM> requestedAccess_;
    std::vector<BYTE> defaultSecurity_;
    UINT_PTR nextHandle_ = 0x1000;
};

class FakePower : public PowerApi {
public:
    struct Scheme {
        std::wstring name;
        std::wstring description;
        POWER_POLICY policy;
    };

    // Writing a scheme also creates its machine part under the HKLM PowerPolicies key, when
    // a registry is given, as Windows does.
    explicit FakePower(FakeRegistry* registry = nullptr);
    ~FakePower() override = default;

    void AddScheme(UINT index, const std::wstring& name);

    std::map<UINT, Scheme> schemes;
    POWER_POLICY current;             // what GetCurrentPowerPolicies answers
    bool userMayWrite = true;         // the per-user right to write power schemes
    int enumFailsAfter = -1;          // schemes reported before the enumeration fails; -1 never
    DWORD enumError = ERROR_FILE_NOT_FOUND;
    bool currentFails = false;
    DWORD currentError = ERROR_INVALID_FUNCTION;
    bool writeFails = false;
    DWORD writeError = ERROR_CALL_NOT_IMPLEMENTED;
    int enumCalls = 0;
    int callbacks = 0;
    int writes = 0;
    std::vector<UINT> reads;

    BOOLEAN EnumSchemes(PWRSCHEMESENUMPROC callback, LPARAM context) override;
    BOOLEAN CanUserWriteScheme() override;
    BOOLEAN ReadScheme(UINT index, POWER_POLICY* policy) override;
    BOOLEAN GetCurrentPolicies(POWER_POLICY* policy) override;
    BOOLEAN WriteScheme(UINT* index, wchar_t* name, wchar_t* description, POWER_POLICY* policy) override;

private:
    FakeRegistry* registry_;
};

// Keys and schemes of a freshly installed machine: six schemes 0 to 5, the four power-policy
// keys, and under both PowerPolicies keys one subkey per scheme.
// The paths are the installer's own below the stand-in's root names.
extern const std::wstring kFakeMachinePolicies;
extern const std::wstring kFakeMachineGlobal;
extern const std::wstring kFakeUserPolicies;
extern const std::wstring kFakeUserGlobal;
void InstallFreshMachine(FakeRegistry& registry, FakePower& power);

struct FreshMachine {
    FreshMachine() { InstallFreshMachine(registry, power); }
    FakeRegistry registry;
    FakePower power{&registry};
};
