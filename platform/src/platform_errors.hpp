#pragma once
// The texts of the platform layer's own errors that both OS sides raise, each written once.
#include <string>
#include <string_view>

#include "common/errors.hpp"

namespace bs::platform::detail {

inline InvalidOperationError NotPackagedError() {
    return InvalidOperationError("The process is not a packaged application.");
}

// `path` (UTF-8) names something that is no folder where a folder was to be.
inline IoError NotAFolderError(std::string_view path) {
    return IoError("The path '" + std::string(path) + "' is not a folder.");
}

} // namespace bs::platform::detail
