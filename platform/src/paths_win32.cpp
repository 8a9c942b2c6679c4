#include "platform/paths.hpp"

namespace bs::platform {

const PathRules kNativePathRules{'\\', true, true, ".exe"};

} // namespace bs::platform
