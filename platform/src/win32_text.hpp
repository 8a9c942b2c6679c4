#pragma once
// UTF-8 <-> UTF-16 for the wide Win32 calls.
#include <string>
#include <string_view>

namespace bs::platform::detail {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

} // namespace bs::platform::detail
