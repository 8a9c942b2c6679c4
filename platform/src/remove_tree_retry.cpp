#include "platform/remove_tree.hpp"

#include <thread>

#include "common/errors.hpp"

namespace bs::platform {

bool RemoveTreeRetrying(std::string_view path, int attempts, std::chrono::milliseconds pause) {
    for (int attempt = 1;; ++attempt) {
        try {
            return RemoveTree(path);
        } catch (const NotFoundError&) {
            throw;
        } catch (const ArgumentError&) {
            throw;
        } catch (const Error&) {
            // Sharing violations and access refused while a file is open come back as these.
            if (attempt >= attempts) throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

} // namespace bs::platform
