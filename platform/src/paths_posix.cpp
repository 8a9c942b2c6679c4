#include "platform/paths.hpp"

namespace bs::platform {

const PathRules kNativePathRules{'/', false, false, ""};

} // namespace bs::platform
