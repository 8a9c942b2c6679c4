// The file name of a named mutex's lock file, safe whatever the mutex name holds.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/named_mutex.hpp"

namespace bs::platform {
namespace {

constexpr size_t kMaxEscapedName = 160;

// "_" and "~" are not plain because they introduce an escape and the hash; a literal "_" becomes
// "_5F", so it cannot be mistaken for one.
bool IsPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
    return text;
}

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

} // namespace

std::string LockFileName(std::string_view name) {
    std::string escaped;
    size_t used = 0;
    // The limit is checked before each byte, so an escape begun at 159 characters ends at 162.
    for (; used < name.size() && escaped.size() < kMaxEscapedName; ++used) {
        const auto c = static_cast<unsigned char>(name[used]);
        if (IsPlain(c)) escaped += static_cast<char>(c);
        else escaped += "_" + Hex(c, 2);
    }
    // A name cut short gets the hash of the whole name, which keeps long names with the same
    // beginning apart. The file name then has at most 6 + 162 + 17 + 5 = 190 characters.
    if (used < name.size()) escaped += "~" + Hex(Fnv1a64(name), 16);
    return "mutex-" + escaped + ".lock";
}

} // namespace bs::platform
