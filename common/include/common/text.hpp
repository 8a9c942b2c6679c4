#pragma once
// Text helpers shared by every library. Strings are UTF-8 throughout.
#include <string_view>

namespace bs {

// True when `text` is empty or holds only white space in the Unicode sense (space separators,
// U+0009..U+000D, U+0085, U+2028, U+2029). Invalid UTF-8 is not white space.
bool IsBlank(std::string_view text) noexcept;

} // namespace bs
