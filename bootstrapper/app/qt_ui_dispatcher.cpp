/*
 * Post queues an action on the application object's thread; Invoke builds on it by posting a
 * wrapper and sleeping until that has run. The Call carries the result or exception back to the
 * worker, and the shared State's lock guards its outcome and the closed flag. Close wakes every
 * waiter.
 */
#include "qt_ui_dispatcher.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "common/errors.hpp"

namespace bs::app {

struct QtUiDispatcher::State {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
};

namespace {

// One action that a worker waits for.
struct Call {
    std::function<void()> action;
    bool done = false;
    std::exception_ptr error;
};

} // namespace

QtUiDispatcher::QtUiDispatcher() : state_(std::make_shared<State>()) {}

void QtUiDispatcher::Post(std::function<void()> action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

void QtUiDispatcher::Invoke(std::function<void()> action) {
    // Waiting here on the UI thread would deadlock, as the queued action could not run until the
    // wait ended.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        action();
        return;
    }
    auto call = std::make_shared<Call>();
    call->action = std::move(action);
    {
        const std::lock_guard guard(state_->lock);
        if (state_->closed) throw CancelledError();
    }
    // Shared ownership, since a worker released by Close may leave before this closure is
    // destroyed.
    Post([state = state_, call] {
        std::exception_ptr error;
        try {
            call->action();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard guard(state->lock);
        call->error = error;
        call->done = true;
        state->changed.notify_all();
    });
    std::unique_lock guard(state_->lock);
    // Checking `closed` here too covers a Close that falls between the check above and this wait.
    state_->changed.wait(guard, [&] { return call->done || state_->closed; });
    if (!call->done) throw CancelledError();
    if (call->error) std::rethrow_exception(call->error);
}

void QtUiDispatcher::Close() {
    const std::lock_guard guard(state_->lock);
    state_->closed = true;
    state_->changed.notify_all();
}

} // namespace bs::app
