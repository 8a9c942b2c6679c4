#include "qt_ui_dispatcher.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <future>

namespace bs::app {

void QtUiDispatcher::Post(std::function<void()> action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

void QtUiDispatcher::Invoke(std::function<void()> action) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        action();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    Post([&action, &done] {
        try {
            action();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

} // namespace bs::app
