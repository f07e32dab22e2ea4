#pragma once
// The installer reaches power management, the registry and the security-descriptor calls only
// through these two seams. The program passes the Windows implementations; tests pass stand-ins
// that behave like a Windows machine (Wine has no power-scheme support to test against).
#include <windows.h>
#include <powrprof.h>

class PowerApi {
public:
    virtual ~PowerApi() = default;
    // The BOOLEAN results and GetLastError codes are those of the POWRPROF functions.
    virtual BOOLEAN EnumSchemes(PWRSCHEMESENUMPROC callback, LPARAM context) = 0;
    virtual BOOLEAN CanUserWriteScheme() = 0;
    virtual BOOLEAN ReadScheme(UINT index, POWER_POLICY* policy) = 0;
    // The global policy is never asked for.
    virtual BOOLEAN GetCurrentPolicies(POWER_POLICY* policy) = 0;
    virtual BOOLEAN WriteScheme(UINT* index, wchar_t* name, wchar_t* description, POWER_POLICY* policy) = 0;
};

class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    virtual BOOL InitializeDescriptor(SECURITY_DESCRIPTOR* descriptor) = 0;
    virtual BOOL SetDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, ACL* dacl) = 0;
    // LONG results are the registry's own error codes (no GetLastError).
    virtual LONG OpenKey(HKEY parent, const wchar_t* subKey, REGSAM access, HKEY* key) = 0;
    virtual LONG SetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) = 0;
    virtual LONG EnumKey(HKEY key, DWORD index, wchar_t* name, DWORD* nameLength) = 0;
    virtual LONG CloseKey(HKEY key) = 0;
};

class WindowsPowerApi : public PowerApi {
public:
    BOOLEAN EnumSchemes(PWRSCHEMESENUMPROC callback, LPARAM context) override;
    BOOLEAN CanUserWriteScheme() override;
    BOOLEAN ReadScheme(UINT index, POWER_POLICY* policy) override;
    BOOLEAN GetCurrentPolicies(POWER_POLICY* policy) override;
    BOOLEAN WriteScheme(UINT* index, wchar_t* name, wchar_t* description, POWER_POLICY* policy) override;
};

class WindowsRegistryApi : public RegistryApi {
public:
    BOOL InitializeDescriptor(SECURITY_DESCRIPTOR* descriptor) override;
    BOOL SetDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, ACL* dacl) override;
    LONG OpenKey(HKEY parent, const wchar_t* subKey, REGSAM access, HKEY* key) override;
    LONG SetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) override;
    LONG EnumKey(HKEY key, DWORD index, wchar_t* name, DWORD* nameLength) override;
    LONG CloseKey(HKEY key) override;
};
