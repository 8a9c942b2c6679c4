/*
 * Gives the tests one set of calls for what differs between Windows and POSIX: environment
 * variables, access rights, links, file times and the display language. DenyWriting and
 * DenyReading take rights away, then probe whether access is really refused; if it is not, they
 * call AllowAll and return the reason, which a test can use to skip. SetUiLanguage returns a text
 * that has to be handed to RestoreUiLanguage unchanged. Environment and language changes affect
 * the whole process, so they have to be undone before the next test.
 */
#include "test_os.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bs::test {

#ifdef _WIN32
namespace {

// The first conversion call only measures, the second writes. Empty text returns early because the
// system call rejects a length of 0. The length is passed explicitly, so no terminator is counted
// into the result.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

} // namespace
#endif

// Keeps unset (nullopt) apart from set but empty where the system does, and returns a copy, since
// a later change of the environment may invalidate the pointer.
std::optional<std::string> GetEnv(const std::string& name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return Utf8(value);
#else
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

// On POSIX the last argument, 1, lets an existing value be replaced; with 0 the old one would
// stay.
void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // The C runtime passes the change on to the process environment the system calls read.
    _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    _wputenv_s(Wide(name).c_str(), L""); // an empty value removes the variable
#else
    ::unsetenv(name.c_str());
#endif
}

// Pairs each variable with its folder below the scratch root; an empty folder means that the
// variable is to be unset. The list is built once and lives until the program ends, so the
// reference stays valid.
const std::vector<FolderVariable>& FolderVariables() {
#ifdef _WIN32
    // GetTempPathW reads TMP, then TEMP; the test programs' known-folder lookup
    // (known_folder_path_redirect_win32.cpp) reads the variables Windows sets at logon to the
    // same folders, which the shipped program never reads.
    static const std::vector<FolderVariable> variables{
        {"TMP", "tmp"},   {"TEMP", "tmp"},   {"USERPROFILE", "home"}, {"LOCALAPPDATA", "home\\AppData\\Local"},
        {"APPDATA", "home\\AppData\\Roaming"}, {"ProgramData", "share"}};
#else
    // The per-user XDG folders are left to derive from HOME; the system data folders are the
    // scratch one alone, so nothing is ever written below /usr.
    static const std::vector<FolderVariable> variables{
        {"TMPDIR", "tmp"},       {"HOME", "home"},    {"XDG_RUNTIME_DIR", "run"}, {"XDG_DATA_DIRS", "share"},
        {"XDG_DATA_HOME", ""},   {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}, {"XDG_STATE_HOME", ""}};
#endif
    return variables;
}

int ProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(::getpid());
#endif
}

bool IgnoresPermissions() {
#ifdef _WIN32
    return false;
#else
    // The effective user is the one that counts, as file access is decided by it and not by the
    // user who started the program.
    return ::geteuid() == 0;
#endif
}

std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = parent / (prefix + std::to_string(random()));
        // False means that the folder already exists, so another number is tried and a folder is
        // never shared with an earlier run. Other failures, such as a parent without write rights,
        // throw at once.
        if (std::filesystem::create_directories(folder)) return folder;
    }
    throw std::runtime_error("cannot make a folder below " + parent.string());
}

// Reports failure as an error code instead of throwing, so that a caller can decide what a system
// without links means for it.
std::error_code MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link,
                                   bool folder) {
    std::error_code ec;
#ifdef _WIN32
    // Windows fixes at creation whether a link is for a folder. The first attempt asks for
    // creation without administrator rights; systems that do not know that flag reject it, hence
    // the second attempt without it.
    DWORD flags = folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        !CreateSymbolicLinkW(link.c_str(), target.c_str(), flags))
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    // Wine makes the link but cannot always find it again: then there is no usable link.
    else if (std::filesystem::exists(target) && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    if (folder) std::filesystem::create_directory_symlink(target, link, ec);
    else std::filesystem::create_symlink(target, link, ec);
#endif
    return ec;
}

// Whole seconds since 1970, or -1 when the time cannot be read.
std::int64_t WriteTimeSeconds(const std::filesystem::path& file) {
#ifdef _WIN32
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return -1;
    // The file clock counts from another starting point on Windows, so the time is converted to
    // the system clock before the seconds are taken.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
#else
    // lstat reads the time of a link itself, not that of its target.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec;
#endif
}

namespace {

// True when a new entry can be made in `folder` (the probe is removed again).
bool CanAddTo(const std::filesystem::path& folder) {
    // Makes a real file, because permission bits say nothing about root, and access rules nothing
    // under Wine.
    const auto probe = folder / "bs-access-probe";
    // The stream is a temporary and closes here, so the probe is no longer open when it is
    // removed.
    const bool made = std::ofstream(probe).is_open();
    std::error_code ignored;
    if (made) std::filesystem::remove(probe, ignored);
    return made;
}

// Rights are checked on opening, so no byte needs to be read.
bool CanRead(const std::filesystem::path& file) { return std::ifstream(file).is_open(); }

// Only words the reason; callers have already found that access could not be refused.
std::string WhyNotRefused() {
#ifdef _WIN32
    return RunsUnderWine() ? "Wine keeps no access rules on files (SetNamedSecurityInfoW succeeds, nothing is refused)"
                           : "the system does not refuse this user after the access rules were set";
#else
    return "root may read and write anywhere; needs an unprivileged user";
#endif
}

#ifdef _WIN32
// The calling user's security identifier.
std::vector<BYTE> UserSid() {
    HANDLE token = nullptr;
    // A security identifier takes at most 68 bytes, so 256 leave room for it and the structure in
    // front of it.
    std::vector<BYTE> user(256);
    DWORD length = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const bool ok = GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &length);
    CloseHandle(token);
    if (!ok) return {};
    // The identifier lies inside `user`, so its bytes are copied out before that buffer goes.
    // Failures give an empty vector, which both callers check for.
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// Replaces the rules of `path` by one protected rule allowing the user `mask` (0: a list that
// allows nobody anything).
DWORD SetOnlyUserRule(const std::filesystem::path& path, DWORD mask) {
    std::vector<BYTE> sid = UserSid();
    if (sid.empty()) return ERROR_INVALID_SID;
    // ACCESS_ALLOWED_ACE already includes the first 4 bytes of the identifier, so the sum is
    // slightly generous: for a 28-byte identifier it is 8 + 12 + 28 = 48 bytes, where 44 are
    // needed.
    std::vector<BYTE> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
    auto* acl = reinterpret_cast<ACL*>(list.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION)) return GetLastError();
    // With mask 0 no entry is added. An empty list refuses everybody, unlike a missing one, which
    // allows everything. The inherit flags pass the rule on to what a folder holds.
    if (mask != 0 && !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, mask,
                                           sid.data()))
        return GetLastError();
    std::wstring name = path.wstring();
    // The protected flag keeps out rules inherited from the parent folder, which could otherwise
    // grant the rights just taken away.
    return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 acl, nullptr);
}
#endif

} // namespace

// Returns nullopt when writing is now refused, else the reason. Reading and listing stay allowed.
std::optional<std::string> DenyWriting(const std::filesystem::path& folder) {
#ifdef _WIN32
    if (SetOnlyUserRule(folder, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE) != ERROR_SUCCESS) return WhyNotRefused();
#else
    // Checked before anything is touched, as changed bits would not stop root.
    if (IgnoresPermissions()) return WhyNotRefused();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
#endif
    // The attempt decides, not the success of the call that set the rights. If writing still
    // works, the rights are given back before the reason is returned.
    if (!CanAddTo(folder)) return std::nullopt;
    AllowAll(folder);
    return WhyNotRefused();
}

// Works as DenyWriting does, but for one file and with every right taken away.
std::optional<std::string> DenyReading(const std::filesystem::path& file) {
#ifdef _WIN32
    if (SetOnlyUserRule(file, 0) != ERROR_SUCCESS) return WhyNotRefused();
#else
    if (IgnoresPermissions()) return WhyNotRefused();
    std::filesystem::permissions(file, std::filesystem::perms::none);
#endif
    if (!CanRead(file)) return std::nullopt;
    AllowAll(file);
    return WhyNotRefused();
}

void AllowAll(const std::filesystem::path& path) noexcept {
#ifdef _WIN32
    // An empty list without protection removes the path's own rules and lets those of the parent
    // folder apply again, so the rights return by inheritance.
    ACL empty{};
    if (InitializeAcl(&empty, sizeof(empty), ACL_REVISION)) {
        std::wstring name = path.wstring();
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &empty, nullptr);
    }
#else
    std::error_code ignored;
    // symlink_status looks at the entry itself, so a link to a folder is not taken for a folder.
    const bool folder = std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored));
    // Rights are added to those present: a file at 0400 becomes 0600. A folder also gets the
    // execute right, without which it could not be entered.
    std::filesystem::permissions(path, folder ? std::filesystem::perms::owner_all
                                              : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
#endif
}

bool IsPrivateToUser(const std::filesystem::path& folder) {
#ifdef _WIN32
    // `dacl` points into `descriptor`, so the descriptor is freed only after the loop.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> user = UserSid();
    bool only = dacl != nullptr && !user.empty();  // no list at all allows everyone everything
    // Stops at the first entry that lets in somebody else. A list without entries passes, as it
    // lets nobody in.
    for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) {
            only = false;
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // Deny entries let nobody in, and inherit-only entries do not apply to the folder itself,
        // so neither counts.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        // The system's own account may have access without making the folder less private.
        only = EqualSid(sid, user.data()) || IsWellKnownSid(sid, WinLocalSystemSid);
    }
    LocalFree(descriptor);
    return only;
#else
    struct stat info {};
    // 077 covers the rights of group and others: 0700 leaves 0 and is private, 0750 leaves 050 and
    // is not. A missing folder gives false.
    return ::stat(folder.c_str(), &info) == 0 && (info.st_mode & 077) == 0;
#endif
}

std::shared_ptr<void> HoldAgainstDeletion(const std::filesystem::path& file) {
#ifdef _WIN32
    // Delete sharing is left out, so Windows refuses to delete or rename the file while the handle
    // is open. A missing file is created.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + file.string());
    // The handle closes when the last copy of the pointer goes, so the caller has to keep it for
    // as long as the file is to be held.
    return std::shared_ptr<void>(handle, [](void* held) { CloseHandle(held); });
#else
    (void)file;
    // On POSIX an open file can be deleted all the same, so there is nothing to hold and callers
    // get null.
    return nullptr;
#endif
}

bool RunsUnderWine() {
#ifdef _WIN32
    // ntdll is loaded in every Windows process, but only Wine's exports this function.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::optional<std::string> MissingDriveRoot() {
#ifdef _WIN32
    const DWORD taken = GetLogicalDrives();
    // Bit 0 stands for A. With C and D in use the mask is 12: D tests bit 3 (8) and is taken, E
    // tests bit 4 (16) and is free, so the result is the root of E. With no free letter from D to
    // Y it is nullopt.
    for (char letter = 'D'; letter <= 'Y'; ++letter) {
        if ((taken & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ":\\";
    }
#endif
    return std::nullopt;
}

#ifdef _WIN32
namespace {

// Wine's ntdll keeps the user's display language per process; on Windows itself these calls
// change the user's setting, so they are only ever made under Wine.
using QueryUiLanguage = LONG(NTAPI*)(LANGID* language);
using StoreUiLanguage = LONG(NTAPI*)(LANGID language);

// Null when the function is not exported, so callers check before calling. F has to match the real
// signature, as the cast checks nothing.
template <class F>
F WineNtdll(const char* name) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

} // namespace

std::string UserUiLanguage() {
    ULONG count = 0;
    ULONG length = 0;
    // The length counts characters, terminators included. The buffer receives a list of names, and
    // c_str() below takes the first.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0) return {};
    std::wstring names(length, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length)) return {};
    return Utf8(names.c_str());
}
#endif

// nullopt means that the language could not be set. Any other value, "" included, is success and
// is what RestoreUiLanguage needs.
std::optional<std::string> SetUiLanguage(const std::string& culture) {
#ifdef _WIN32
    if (!RunsUnderWine()) {
        // The user's own language will do when it is the one asked for (the region aside).
        const std::string user = UserUiLanguage();
        // Only the part before "-" is compared, so "el-GR" matches "el-CY"; a name without "-" is
        // compared whole. The "" returned tells RestoreUiLanguage that there is nothing to undo.
        return user.substr(0, user.find('-')) == culture.substr(0, culture.find('-')) ? std::optional<std::string>("")
                                                                                      : std::nullopt;
    }
    const auto query = WineNtdll<QueryUiLanguage>("NtQueryDefaultUILanguage");
    const auto store = WineNtdll<StoreUiLanguage>("NtSetDefaultUILanguage");
    const LCID wanted = LocaleNameToLCID(Wide(culture).c_str(), 0);
    LANGID before = 0;
    // Everything is checked before the first change: both functions exist, the culture is known (0
    // means unknown) and the old language can be read. A status of 0 is success.
    if (query == nullptr || store == nullptr || wanted == 0 || query(&before) != 0) return std::nullopt;
    if (store(LANGIDFROMLCID(wanted)) != 0) return std::nullopt;
    // Reads the language back, since a successful call does not prove that the setting took
    // effect; otherwise the old one is stored again.
    if (UserUiLanguage() != culture) {
        store(before);
        return std::nullopt;
    }
    // The old language identifier as decimal text, for instance "1032" for Greek (0x0408).
    return std::to_string(before);
#else
    // Turns "el-GR" into "el_GR.UTF-8". LC_ALL is used because it outranks LC_MESSAGES and LANG,
    // whatever those hold.
    std::string name = culture;
    for (char& c : name)
        if (c == '-') c = '_';
    const std::optional<std::string> before = GetEnv("LC_ALL");
    SetEnv("LC_ALL", name + ".UTF-8");
    return before.value_or("");
#endif
}

void RestoreUiLanguage(const std::string& previous) {
#ifdef _WIN32
    if (previous.empty()) return;  // nothing was changed
    if (const auto store = WineNtdll<StoreUiLanguage>("NtSetDefaultUILanguage"))
        store(static_cast<LANGID>(std::stoul(previous)));
#else
    // SetUiLanguage reports an unset LC_ALL as "", so "" removes the variable here.
    if (previous.empty()) UnsetEnv("LC_ALL");
    else SetEnv("LC_ALL", previous);
#endif
}

// Lets tests write paths once with "|" between the parts: "a|b" becomes "a/b" on POSIX and gets a
// backslash on Windows.
std::string NativeSeparators(std::string text) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    for (char& c : text)
        if (c == '|') c = separator;
    return text;
}

std::filesystem::path LongForm(const std::filesystem::path& path) {
#ifdef _WIN32
    // The prefix added below lifts the usual path length limit but also turns off Windows' own
    // path clean-up. The path therefore has to be absolute, free of "." and ".." and written with
    // backslashes first.
    std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    absolute.make_preferred();
    return std::filesystem::path(L"\\\\?\\" + absolute.native());
#else
    return path;
#endif
}

} // namespace bs::test
