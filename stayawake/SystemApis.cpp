/*
 * Windows implementations of the two seams. Each method passes its arguments straight to the
 * matching POWRPROF, security-descriptor or registry function and returns that function's result
 * unchanged.
 */
#include "stayawake/SystemApis.h"

BOOLEAN WindowsPowerApi::EnumSchemes(PWRSCHEMESENUMPROC callback, LPARAM context) {
    return ::EnumPwrSchemes(callback, context);
}

BOOLEAN WindowsPowerApi::CanUserWriteScheme() { return ::CanUserWritePwrScheme(); }

BOOLEAN WindowsPowerApi::ReadScheme(UINT index, POWER_POLICY* policy) { return ::ReadPwrScheme(index, policy); }

BOOLEAN WindowsPowerApi::GetCurrentPolicies(POWER_POLICY* policy) {
    // The null first argument leaves the global power policy unread, so only the POWER_POLICY is
    // filled.
    return ::GetCurrentPowerPolicies(nullptr, policy);
}

BOOLEAN WindowsPowerApi::WriteScheme(UINT* index, wchar_t* name, wchar_t* description, POWER_POLICY* policy) {
    // WritePwrScheme takes the index by pointer and takes the name and description as writable
    // buffers. For that reason CreateScheme copies its constant strings into local arrays.
    return ::WritePwrScheme(index, name, description, policy);
}

BOOL WindowsRegistryApi::InitializeDescriptor(SECURITY_DESCRIPTOR* descriptor) {
    return ::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION);
}

BOOL WindowsRegistryApi::SetDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, ACL* dacl) {
    // TRUE marks the DACL as present, and FALSE marks it as set explicitly rather than defaulted.
    return ::SetSecurityDescriptorDacl(descriptor, TRUE, dacl, FALSE);
}

LONG WindowsRegistryApi::OpenKey(HKEY parent, const wchar_t* subKey, REGSAM access, HKEY* key) {
    return ::RegOpenKeyExW(parent, subKey, 0, access, key);
}

LONG WindowsRegistryApi::SetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
    return ::RegSetKeySecurity(key, what, descriptor);
}

LONG WindowsRegistryApi::EnumKey(HKEY key, DWORD index, wchar_t* name, DWORD* nameLength) {
    // Only the subkey name is requested, so the reserved, class and last-write-time outputs are
    // null.
    return ::RegEnumKeyExW(key, index, name, nameLength, nullptr, nullptr, nullptr, nullptr);
}

LONG WindowsRegistryApi::CloseKey(HKEY key) { return ::RegCloseKey(key); }
