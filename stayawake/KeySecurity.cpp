/*
 * Builds the DACL that the installer gives to the power-policy keys. Three NT-authority SIDs are
 * allocated, an ACL buffer is sized from their lengths, one allow entry is added per SID, and the
 * ACL is then set on the descriptor. InitDescriptor must run before AttachDacl, because AttachDacl
 * writes into the descriptor that InitDescriptor prepared.
 */
#include "stayawake/KeySecurity.h"

BOOL UniqueSid::Allocate(DWORD first, DWORD second) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    // A zero second sub-authority means a SID with one sub-authority, as for the local system.
    BYTE count = second ? 2 : 1;
    return AllocateAndInitializeSid(&nt, count, first, second, 0, 0, 0, 0, 0, 0, Put());
}

BOOL KeySecurity::InitDescriptor(RegistryApi& api) { return api.InitializeDescriptor(&descriptor_); }

BOOL KeySecurity::AttachDacl(RegistryApi& api) {
    if (!administrators_.Allocate(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS) ||
        !system_.Allocate(SECURITY_LOCAL_SYSTEM_RID, 0) ||
        !users_.Allocate(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS))
        return FALSE;

    struct Grant {
        PSID sid;
        ACCESS_MASK mask;
    };
    const Grant grants[] = {
        {administrators_.Get(), kFullKeyAccess},
        {system_.Get(), kFullKeyAccess},
        {users_.Get(), kUsersKeyAccess},
    };
    DWORD size = sizeof(ACL);
    // Each entry's fixed part already holds the SID's first DWORD, so that DWORD is subtracted and
    // the full SID length is added.
    for (const Grant& g : grants) size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(g.sid);
    // The byte count is rounded up to whole DWORDs, so 70 bytes become 18 elements, or 72 bytes.
    acl_.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size() * sizeof(DWORD)), ACL_REVISION)) return FALSE;
    // No inheritance flags: every key that should change is given this descriptor by name.
    for (const Grant& g : grants)
        if (!AddAccessAllowedAce(acl, ACL_REVISION, g.mask, g.sid)) return FALSE;
    return api.SetDescriptorDacl(&descriptor_, acl);
}
