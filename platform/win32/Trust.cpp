// Trust in a file by the DACLs of the file and of every folder above it.
#include "platform/Trust.h"

// windows.h first: the security headers rely on it.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "platform/Text.h"

#include "LinkTrust.h"

namespace platform {

namespace {

// Changing a file or folder in place, or putting a new name into a folder
// (a DLL beside the program is loaded by it).
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA;
// Replacing or renaming what is there, or taking over the DACL.
constexpr DWORD kReplaceRights = DELETE | WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;

// The SID of the TrustedInstaller service, which owns the system's files.
constexpr const char* kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

class TrustedSids {
public:
    TrustedSids() {
        AddWellKnown(WinBuiltinAdministratorsSid);
        AddWellKnown(WinLocalSystemSid);
        PSID installer = nullptr;
        if (ConvertStringSidToSidA(kTrustedInstaller, &installer)) {
            std::vector<BYTE> copy(GetLengthSid(installer));
            CopySid(static_cast<DWORD>(copy.size()), copy.data(), installer);
            sids.push_back(std::move(copy));
            LocalFree(installer);
        }
        // The account this process runs as: what it can write, the installer
        // could write itself.
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            std::vector<BYTE> buffer(size);
            if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
                PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
                std::vector<BYTE> copy(GetLengthSid(user));
                CopySid(static_cast<DWORD>(copy.size()), copy.data(), user);
                sids.push_back(std::move(copy));
            }
            CloseHandle(token);
        }
    }

    bool Contains(PSID sid) const {
        for (const std::vector<BYTE>& trusted : sids)
            if (EqualSid(sid, const_cast<BYTE*>(trusted.data())))
                return true;
        return false;
    }

private:
    void AddWellKnown(WELL_KNOWN_SID_TYPE type) {
        std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(sid.size());
        if (CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
            sid.resize(size);
            sids.push_back(std::move(sid));
        }
    }

    std::vector<std::vector<BYTE>> sids;
};

// "DOMAIN\name (S-1-...)", or the SID alone when it has no name.
std::string SidText(PSID sid) {
    std::string text;
    char* raw = nullptr;
    if (ConvertSidToStringSidA(sid, &raw)) {
        text = raw;
        LocalFree(raw);
    }
    char name[256] = {}, domain[256] = {};
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use;
    if (LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        text = (domain[0] ? std::string(domain) + "\\" : std::string()) + name + " (" + text + ")";
    return text;
}

// The DACL of one file or folder: false, with `why`, when it lets anyone
// else than the trusted accounts use one of `rights`.
// `handle`: the open object to read the DACL of; null: it is read by `name`.
bool CheckObject(const std::string& name, HANDLE handle, DWORD rights, const TrustedSids& trusted,
                 std::string& why) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    const DWORD status =
        handle ? GetSecurityInfo(handle, SE_FILE_OBJECT, asked, &owner, nullptr, &dacl, nullptr, &descriptor)
               : GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, asked, &owner, nullptr, &dacl, nullptr,
                                       &descriptor);
    if (status != ERROR_SUCCESS) {
        why = name + ": its access rights cannot be read (error " + std::to_string(status) + ")";
        return false;
    }
    std::unique_ptr<void, LocalFreeDeleter> held(descriptor);
    // The owner may always change the DACL.
    if (!owner || !trusted.Contains(owner)) {
        why = name + " belongs to " + (owner ? SidText(owner) : std::string("no one")) +
              ", not to the administrators";
        return false;
    }
    if (!dacl) {
        why = name + " has no access list: everyone may change it";
        return false;
    }
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* raw = nullptr;
        if (!GetAce(dacl, index, &raw)) {
            why = name + ": its access list cannot be read";
            return false;
        }
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(raw);
        // An entry only for new children says nothing about this one.
        if (header->AceFlags & INHERIT_ONLY_ACE)
            continue;
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE)
            continue; // denying never lets anyone in
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
            header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            why = name + " has an access entry of a kind that is not checked (type " +
                  std::to_string(header->AceType) + ")";
            return false;
        }
        // Both kinds begin with the mask and the SID.
        ACCESS_ALLOWED_ACE* entry = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        DWORD mask = entry->Mask;
        MapGenericMask(&mask, &mapping);
        PSID sid = &entry->SidStart;
        if ((mask & rights) != 0 && !trusted.Contains(sid)) {
            why = name + " can be changed by " + SidText(sid);
            return false;
        }
    }
    return true;
}

// Offsets of the separators in `path`, found character by character so that
// a trail byte 0x5C of a double-byte character is never one.
std::vector<std::size_t> SeparatorOffsets(const std::string& path) {
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0; pos < path.size();) {
        if (path[pos] == '\\' || path[pos] == '/')
            offsets.push_back(pos);
        const std::size_t length = CharLength(path, pos);
        pos += length ? length : 1;
    }
    return offsets;
}

} // namespace

bool IsTrustedFile(const std::string& path, std::string& why) {
    // A drive path ("C:\...") or a UNC path ("\\server\share\...").
    const bool drive = path.size() > 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
    if (!drive && !unc) {
        why = "\"" + path + "\" is not an absolute path";
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = path + " is not a file";
        return false;
    }
    const TrustedSids trusted;
    if (!CheckObject(path, nullptr, kChangeRights | kReplaceRights, trusted, why))
        return false;
    // The folders from the file's own up to the root of the drive or share.
    std::vector<std::size_t> separators = SeparatorOffsets(path);
    const std::size_t rootSeparators = unc ? 4 : 1; // "\\server\share\" or "C:\"
    bool ownFolder = true;
    while (!separators.empty()) {
        const std::size_t end = separators.back();
        separators.pop_back();
        const bool root = separators.size() < rootSeparators;
        // The root of a drive or share is named with its separator, other
        // folders without.
        const std::string folder = path.substr(0, root ? end + 1 : end);
        const DWORD rights = ownFolder ? kChangeRights | kReplaceRights : kReplaceRights;
        if (!CheckObject(folder, nullptr, rights, trusted, why))
            return false;
        ownFolder = false;
        if (root)
            break;
    }
    return true;
}

bool IsTrustedLink(HANDLE link, const std::string& linkName, const std::string& folderName,
                   std::string& why) {
    const TrustedSids trusted;
    // The link itself, and the folder that holds it: no one else may have
    // put it there or be able to change it.
    return CheckObject(linkName, link, kChangeRights | kReplaceRights, trusted, why) &&
           CheckObject(folderName, nullptr, kChangeRights | kReplaceRights, trusted, why);
}

} // namespace platform
