/*
 * Builds the security attributes that limit a new file to the current user, and reads an existing
 * file's security descriptor to tell whether its DACL or its owner matches that user. Both
 * directions rest on one SID, taken from the process token on first use and kept from then on. The
 * two checks answer false when the descriptor or the SID cannot be had, so a failed call is never
 * taken for a yes.
 */
#include <vector>

#include "standins/common/owner_only.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

// The current user's SID, kept in the TOKEN_USER that holds it.
const std::vector<unsigned char>& TokenUser() {
    // Runs once, at the first call. SID pointers given out by UserSid point into this buffer, so
    // it must not change afterwards. An empty buffer means failure, and that is kept as well:
    // there is no second try.
    static const std::vector<unsigned char> user = [] {
        std::vector<unsigned char> buffer;
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return buffer;
        DWORD size = 0;
        // Called without a buffer only to learn the size, as the SID behind the structure varies
        // in length.
        GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
        buffer.resize(size);
        if (size == 0 || GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size) == 0) {
            buffer.clear();
        }
        CloseHandle(token);
        return buffer;
    }();
    return user;
}

PSID UserSid() {
    const auto& user = TokenUser();
    return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

// The attributes point to the descriptor and the descriptor to the bytes of the ACL, all inside
// this object, so a copy would still point into the one it was made from.
struct OwnerOnly {
    OwnerOnly() {
        const PSID sid = UserSid();
        if (sid == nullptr) return;
        // The entry's structure already counts the first four bytes of the SID, so this is
        // slightly more than needed: for a 28-byte SID 8 + 12 + 28 = 48, where 44 would do.
        acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        auto* list = reinterpret_cast<ACL*>(acl.data());
        // The order matters: the list must be initialized before it takes an entry, and the
        // descriptor before it takes the list. The first step that fails ends the chain and leaves
        // `ok` false.
        ok = InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) != 0 &&
             AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, sid) != 0 &&
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) != 0 &&
             SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) != 0 &&
             SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != 0;
        attributes = {sizeof attributes, &descriptor, FALSE};
    }
    std::vector<unsigned char> acl;
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};
    bool ok = false;
};

}  // namespace

SECURITY_ATTRIBUTES* OwnerOnlyAttributes() {
    static OwnerOnly owner_only;
    return owner_only.ok ? &owner_only.attributes : nullptr;
}

bool IsOwnerOnly(const std::string& path) {
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, buffer.data(), size,
                                      &size) == 0) {
        return false;
    }
    const auto descriptor = static_cast<PSECURITY_DESCRIPTOR>(buffer.data());
    BOOL present = FALSE, defaulted = FALSE;
    ACL* dacl = nullptr;
    if (GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) == 0 || !present ||
        dacl == nullptr) {
        return false;  // no DACL: everyone may open it
    }
    const PSID user = UserSid();
    SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    // The user is tested first, so the system's SID is allocated only when the way on leads to
    // FreeSid.
    if (user == nullptr || AllocateAndInitializeSid(&nt_authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0,
                                                    0, 0, 0, 0, 0, 0, &system) == 0) {
        return false;
    }
    bool users_entry = false, others = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(dacl, i, &entry) == 0) {
            // An entry that cannot be read counts as somebody else's.
            others = true;
            break;
        }
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials give nothing
        // The SID starts in this field and runs on past the end of the structure, so the field's
        // address is the SID.
        const PSID sid = const_cast<DWORD*>(&ace->SidStart);
        if (EqualSid(sid, user) != 0) {
            users_entry = true;
        } else if (EqualSid(sid, system) == 0) {
            others = true;
        }
    }
    FreeSid(system);
    // The user's own entry is required: a DACL that is empty, or allows the system alone, gives
    // false.
    return users_entry && !others;
}

bool IsOwnedByCurrentUser(const std::string& path) {
    DWORD size = 0;
    const std::wstring name = FilePath(path).wstring();
    GetFileSecurityW(name.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || GetFileSecurityW(name.c_str(), OWNER_SECURITY_INFORMATION, buffer.data(), size,
                                      &size) == 0) {
        return false;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    const PSID user = UserSid();
    return GetSecurityDescriptorOwner(static_cast<PSECURITY_DESCRIPTOR>(buffer.data()), &owner,
                                      &defaulted) != 0 &&
           owner != nullptr && user != nullptr && EqualSid(owner, user) != 0;
}

}  // namespace bz::standins
