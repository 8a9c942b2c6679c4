#pragma once
// The UI thread's queue on Qt: actions are queued to the thread of the application object.
#include <memory>

#include "core/ui_dispatcher.hpp"

namespace bs::app {

// Create after the QCoreApplication; usable from any thread. An action posted after the event loop
// has ended is never run. Close() (UI thread, once the loop has ended) releases every worker
// waiting in Invoke and makes later calls of Invoke fail at once, both with bs::CancelledError.
class QtUiDispatcher final : public core::IUiDispatcher {
public:
    QtUiDispatcher();
    void Post(std::function<void()> action) override;
    void Invoke(std::function<void()> action) override;
    void Close();

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the actions Invoke has posted
};

} // namespace bs::app
