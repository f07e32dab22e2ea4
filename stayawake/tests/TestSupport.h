/*
 * Gives tests two views of a run. AlertCapture installs itself as the alert hook for its lifetime
 * and records every box instead of showing one. GrantsOf reads a DACL back into Grant values
 * through GetAce and ConvertSidToStringSidW, so tests compare ACEs by SID string, mask, type and
 * flags against OpenedKeyGrants. TestTokens builds impersonation tokens from the process token:
 * one as it is, and one restricted with the Administrators SID made deny-only. Narrow makes wide
 * strings printable in assertion messages.
 */
#pragma once
// Test helpers: recording Stayawake's message boxes, and reading a descriptor's DACL back
// with the system's own security functions.
#include "stayawake/Alert.h"
#include "stayawake/KeySecurity.h"
#include "stayawake/tests/FakeSystem.h"
#include <sddl.h>
#include <ostream>
#include <string>
#include <vector>

struct CapturedAlert {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

class AlertCapture {
public:
    // The destructor sets the hook back to null, not to any earlier hook, so two captures must not
    // be alive at once.
    AlertCapture() { SetAlertHook(&Hook, this); }
    virtual ~AlertCapture() { SetAlertHook(nullptr, nullptr); }
    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;
    std::vector<CapturedAlert> boxes;

private:
    // Each box is copied into boxes, and IDOK is returned as if the user had pressed OK.
    static int Hook(void* context, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
        static_cast<AlertCapture*>(context)->boxes.push_back({owner, text, caption, type});
        return IDOK;
    }
};

struct Grant {
    std::wstring sid;  // string form, "S-1-5-32-544"
    ACCESS_MASK mask;
    BYTE type;
    BYTE flags;
    bool operator==(const Grant& o) const {
        return sid == o.sid && mask == o.mask && type == o.type && flags == o.flags;
    }
};

// gtest prints this when Grant comparisons fail. The SID is narrowed one character at a time,
// which is exact for the ASCII digits and dashes of a string SID.
inline std::ostream& operator<<(std::ostream& os, const Grant& g) {
    os << "{";
    for (wchar_t c : g.sid) os << static_cast<char>(c);
    return os << " mask 0x" << std::hex << g.mask << " type " << std::dec << int(g.type) << " flags " << int(g.flags)
              << "}";
}

inline std::vector<Grant> GrantsOf(const ACL* acl) {
    std::vector<Grant> out;
    if (!acl) return out;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        // A failing GetAce ends the list at that point, so later ACEs are not recorded.
        if (!GetAce(const_cast<ACL*>(acl), i, &ace)) break;
        auto* header = static_cast<ACE_HEADER*>(ace);
        // Every ACE is read through the ACCESS_ALLOWED_ACE layout, mask then SID. Access-denied
        // ACEs share that layout, and the recorded type byte tells them apart.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        wchar_t* sid = nullptr;
        // L"?" is kept when the SID cannot be converted, so the ACE still appears and the
        // comparison fails visibly instead of dropping it.
        std::wstring sidText = L"?";
        if (ConvertSidToStringSidW(&allowed->SidStart, &sid)) {
            sidText = sid;
            LocalFree(sid);
        }
        out.push_back({sidText, allowed->Mask, header->AceType, header->AceFlags});
    }
    return out;
}

inline std::vector<Grant> GrantsOf(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    ACL* acl = nullptr;
    // A null descriptor, a failed read and an absent DACL all give an empty list. A present but
    // null DACL reaches the ACL overload as null and also gives an empty list.
    if (!descriptor || !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present) return {};
    return GrantsOf(acl);
}

// The DACL the power-policy keys must end up with.
inline std::vector<Grant> OpenedKeyGrants() {
    // The comparison is between vectors, so the order matters: S-1-5-32-544, then S-1-5-18, then
    // S-1-5-32-545. Each has flags 0, which means no inheritance flags.
    return {
        {L"S-1-5-32-544", KEY_ALL_ACCESS, ACCESS_ALLOWED_ACE_TYPE, 0},
        {L"S-1-5-18", KEY_ALL_ACCESS, ACCESS_ALLOWED_ACE_TYPE, 0},
        {L"S-1-5-32-545", KEY_READ | KEY_WRITE, ACCESS_ALLOWED_ACE_TYPE, 0},
    };
}

// The test user's tokens: as it is (an administrator in Wine's prefix), and with the
// Administrators group kept only for denying, which leaves a plain member of Users.
struct TestTokens {
    TestTokens() {
        // Failures here leave the handles null, and the tests check full and usersOnly before they
        // use them.
        OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process);
        DuplicateToken(process, SecurityImpersonation, &full);
        admins.Allocate(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
        SID_AND_ATTRIBUTES disable = {admins.Get(), 0};
        HANDLE restricted = nullptr;
        // The SID passed in the disable list becomes deny-only. It then matches only deny ACEs, so
        // the token is granted what its other groups are granted.
        if (CreateRestrictedToken(process, 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted)) {
            // AccessCheck needs an impersonation token, which is why the restricted primary token
            // is duplicated.
            DuplicateToken(restricted, SecurityImpersonation, &usersOnly);
            CloseHandle(restricted);
        }
    }
    virtual ~TestTokens() {
        for (HANDLE h : {process, full, usersOnly})
            if (h) CloseHandle(h);
    }
    TestTokens(const TestTokens&) = delete;
    TestTokens& operator=(const TestTokens&) = delete;

    HANDLE process = nullptr;
    HANDLE full = nullptr;
    HANDLE usersOnly = nullptr;
    UniqueSid admins;
};

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
