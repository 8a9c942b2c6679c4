/*
 * Creates folders and their missing parents on Windows, with inherited rules or, for a private
 * folder, with rules for the current user alone. Both entry points trim the path and pass it to
 * MakeFolder, which tries the folder itself first and turns to the parents only when the path is
 * not found. The private rules go to the last folder only, and only if it is made here: a folder
 * already there keeps the rules it has.
 */
#include "platform/folder.hpp"

#include <windows.h>

#include <string>
#include <vector>

#include "common/errors.hpp"
#include "platform_errors.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// Three characters or fewer cover a drive root such as C:\, where the climb to missing parents has
// to stop.
bool IsRoot(const std::wstring& path) {
    return path.size() <= 3 || path.find_first_not_of(L"\\/") == std::wstring::npos;
}

// A security descriptor whose protected rule list allows the current user full control, passed on
// to everything made inside; nothing is inherited from the parent.
class UserOnlyRules final {
public:
    UserOnlyRules() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) Fail();
        DWORD size = 0;
        // This call only asks for the size: it fails for want of a buffer and leaves the bytes
        // needed in `size`.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        const bool read = size != 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        CloseHandle(token);
        if (!read) Fail();
        const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        // Room for the list header and one rule; the SID is stored inside the rule, so its length
        // is added.
        list_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        auto* acl = reinterpret_cast<ACL*>(list_.data());
        if (!InitializeAcl(acl, static_cast<DWORD>(list_.size()), ACL_REVISION) ||
            !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, sid) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            Fail();
        attributes_.lpSecurityDescriptor = &descriptor_;
    }
    // attributes_ points to descriptor_, which points into list_; a copy would still point into
    // the object it was copied from.
    UserOnlyRules(const UserOnlyRules&) = delete;
    UserOnlyRules& operator=(const UserOnlyRules&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    [[noreturn]] static void Fail() { detail::ThrowLastWin32Error("Make the access rules of a private folder", ""); }

    // Holds the TOKEN_USER and, behind it, the SID that it points to.
    std::vector<BYTE> user_;
    std::vector<BYTE> list_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

enum class Links { Follow, Refuse };

// Creates `path` unless a folder is there already; missing parents first, with the rules they
// inherit; `path` itself with `rules` (none: inherited). OS errors name `shown`, the folder the
// caller asked for; a file in the way is named itself.
void MakeFolder(const std::wstring& path, SECURITY_ATTRIBUTES* rules, Links links, const std::wstring& shown) {
    if (CreateDirectoryW(path.c_str(), rules)) return;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        // For C:\a\b the separator at index 4 is found, so C:\a is made first. For C:\a the part
        // up to the separator is C:\, a root, and the first error stands.
        const size_t slash = path.find_last_of(L"\\/", path.find_last_not_of(L"\\/"));
        if (slash != std::wstring::npos && !IsRoot(path.substr(0, slash + 1))) {
            // Parents get inherited rules and may be links, even when the folder itself is
            // private.
            MakeFolder(path.substr(0, slash), nullptr, Links::Follow, shown);
            if (CreateDirectoryW(path.c_str(), rules)) return;
            error = GetLastError();
        }
    }
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A link or junction carries the directory attribute too. For a private folder it is
            // refused, since files put there would land wherever it points.
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || links == Links::Follow) return;
            throw detail::NotAFolderError(detail::Narrow(path));
        }
        throw NameAlreadyTaken(detail::Narrow(path));
    }
    detail::ThrowWin32Error(error, "Create folder", detail::Narrow(shown));
}

std::wstring WithoutTrailingSeparators(std::string_view path) {
    std::wstring folder = detail::Widen(path);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

} // namespace

void CreateFolder(std::string_view path) {
    const std::wstring folder = WithoutTrailingSeparators(path);
    MakeFolder(folder, nullptr, Links::Follow, folder);
}

void CreatePrivateFolder(std::string_view path) {
    const std::wstring folder = WithoutTrailingSeparators(path);
    // Must live until MakeFolder returns, because the attributes passed on point into it.
    UserOnlyRules rules;
    MakeFolder(folder, rules.Attributes(), Links::Refuse, folder);
}

} // namespace bs::platform
