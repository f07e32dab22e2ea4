#pragma once
// Stayawake's one run: add the "Travo, Always On" power scheme unless it exists, then open
// the power-policy registry keys to the local Users group.
#include "stayawake/SystemApis.h"

extern const wchar_t kSchemeName[];
extern const wchar_t kSchemeDescription[];
extern const wchar_t kAlertCaption[];
extern const wchar_t kCreateSchemeFailed[];
extern const wchar_t kAccessDenied[];
extern const wchar_t kInitDescriptorFailed[];
extern const wchar_t kSetDaclFailed[];

// The keys whose security is replaced; the PowerPolicies keys' direct subkeys follow them.
extern const wchar_t kMachineGlobalPolicyKey[];  // under HKEY_LOCAL_MACHINE
extern const wchar_t kMachinePoliciesKey[];      // under HKEY_LOCAL_MACHINE
extern const wchar_t kDefaultUserGlobalPolicyKey[];  // under HKEY_USERS
extern const wchar_t kDefaultUserPoliciesKey[];      // under HKEY_USERS

constexpr BYTE kSchemeSearchCheck = 12;
constexpr DWORD kSubkeyNameChars = 20;

// The context of the scheme enumeration: the check byte, the index of the scheme found by
// name and the highest index seen (0 until one is seen). Schemes come in registry order, where
// "10" sorts before "2": the last one seen need not be the highest, and the index after it
// may be taken.
struct SchemeSearch {
    BYTE check = kSchemeSearchCheck;
    int foundIndex = -1;
    UINT highestIndex = 0;
};

// The EnumPwrSchemes callback: stops at once for a missing or foreign context.
BOOLEAN CALLBACK OnPowerScheme(UINT index, DWORD nameSize, LPWSTR name, DWORD descriptionSize,
                               LPWSTR description, PPOWER_POLICY policy, LPARAM context);

// Runs the whole sequence and returns the exit code: 1 when the user may not write power
// schemes or the scheme cannot be written, otherwise 0.
int RunInstaller(PowerApi& power, RegistryApi& registry);
