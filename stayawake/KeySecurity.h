#pragma once
// The security descriptor given to the power-policy keys: full control for the local
// Administrators group and the system, read and write for the local Users group.
#include "base/Handles.h"
#include "stayawake/SystemApis.h"
#include <vector>

// What the Users group may do on the keys: query and set values, enumerate and create subkeys.
// The whole of KEY_READ and KEY_WRITE, not just their value and subkey bits: both carry
// READ_CONTROL and KEY_READ carries KEY_NOTIFY, and a program that opens a key the usual way
// asks for all of them and is refused if one is missing.
constexpr ACCESS_MASK kUsersKeyAccess = KEY_READ | KEY_WRITE;
constexpr ACCESS_MASK kFullKeyAccess = KEY_ALL_ACCESS;

struct SidTraits {
    static PSID Invalid() { return nullptr; }
    static bool IsValid(PSID sid) { return sid != nullptr; }
    static void Close(PSID sid) { FreeSid(sid); }
};

// One well-known SID, freed with FreeSid.
class UniqueSid : public UniqueResource<PSID, SidTraits> {
public:
    using UniqueResource::UniqueResource;
    // NT authority SID with one or two sub-authorities (pass 0 as the second for one).
    BOOL Allocate(DWORD first, DWORD second);
};

class KeySecurity {
public:
    KeySecurity() = default;
    virtual ~KeySecurity() = default;
    // The descriptor points into this object's own ACL buffer: it must stay where it was built.
    KeySecurity(const KeySecurity&) = delete;
    KeySecurity& operator=(const KeySecurity&) = delete;

    // Two steps, each TRUE on success and FALSE with GetLastError telling why.
    BOOL InitDescriptor(RegistryApi& api);
    BOOL AttachDacl(RegistryApi& api);

    PSECURITY_DESCRIPTOR Descriptor() { return &descriptor_; }
    const ACL* Dacl() const { return acl_.empty() ? nullptr : reinterpret_cast<const ACL*>(acl_.data()); }

private:
    SECURITY_DESCRIPTOR descriptor_ = {};
    UniqueSid administrators_;
    UniqueSid system_;
    UniqueSid users_;
    std::vector<DWORD> acl_;  // DWORD elements keep the ACL aligned as AddAccessAllowedAce needs
};
