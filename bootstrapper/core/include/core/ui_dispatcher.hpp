#pragma once
// The UI thread's queue, as the core sees it. Implemented by the UI toolkit (and by tests).
#include <functional>

namespace bs::core {

class IUiDispatcher {
public:
    virtual ~IUiDispatcher() = default;

    // Queues `action` to run on the UI thread and returns at once. Any thread.
    virtual void Post(std::function<void()> action) = 0;

    // Runs `action` on the UI thread and waits until it has returned; an exception it throws is
    // rethrown to the caller. Called on the UI thread itself, it runs `action` at once.
    virtual void Invoke(std::function<void()> action) = 0;
};

} // namespace bs::core
