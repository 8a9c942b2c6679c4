/*
 * Keeps the subscribers of the "changing" and "changed" events and calls them. The lists are
 * copy-on-write: adding or removing a handler puts a new list in place under the mutex, while
 * raising an event only takes the current pointer under it. Handlers run after the lock is
 * released, so they may subscribe or unsubscribe themselves.
 */
#include "core/observable_object.hpp"

#include <algorithm>

namespace bs::core {
namespace {

template <class H>
using List = std::vector<std::pair<ObservableObject::SubscriptionId, H>>;

// Builds a new list and leaves the old one untouched, since an event in progress may still be
// walking it. A null list counts as empty.
template <class H>
std::shared_ptr<const List<H>> With(const std::shared_ptr<const List<H>>& list,
                                    ObservableObject::SubscriptionId id, H handler) {
    auto copy = list ? std::make_shared<List<H>>(*list) : std::make_shared<List<H>>();
    copy->emplace_back(id, std::move(handler));
    return copy;
}

// An id that is not in the list yields an equal copy; a null list stays null.
template <class H>
std::shared_ptr<const List<H>> Without(const std::shared_ptr<const List<H>>& list,
                                       ObservableObject::SubscriptionId id) {
    if (!list)
        return list;
    auto copy = std::make_shared<List<H>>(*list);
    std::erase_if(*copy, [id](const auto& entry) { return entry.first == id; });
    return copy;
}

} // namespace

ObservableObject::SubscriptionId ObservableObject::AddPropertyChanging(PropertyChangingHandler handler) {
    std::lock_guard lock(mutex_);
    // Both events draw from this one counter, so an id handed out for one never matches an entry
    // of the other.
    const SubscriptionId id = nextId_++;
    changing_ = With(changing_, id, std::move(handler));
    return id;
}

ObservableObject::SubscriptionId ObservableObject::AddPropertyChanged(PropertyChangedHandler handler) {
    std::lock_guard lock(mutex_);
    const SubscriptionId id = nextId_++;
    changed_ = With(changed_, id, std::move(handler));
    return id;
}

void ObservableObject::RemovePropertyChanging(SubscriptionId id) {
    std::lock_guard lock(mutex_);
    changing_ = Without(changing_, id);
}

// An event that took the old list before this call can still reach the removed handler afterwards.
void ObservableObject::RemovePropertyChanged(SubscriptionId id) {
    std::lock_guard lock(mutex_);
    changed_ = Without(changed_, id);
}

// Handlers run on the raising thread in the order they subscribed. The local pointer keeps the
// list alive even if changing_ is replaced meanwhile.
void ObservableObject::OnPropertyChanging(const PropertyChangingEventArgs& e) const {
    std::shared_ptr<const HandlerList<PropertyChangingHandler>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = changing_;
    }
    if (handlers)
        for (const auto& entry : *handlers)
            entry.second(*this, e);
}

void ObservableObject::OnPropertyChanged(const PropertyChangedEventArgs& e) const {
    std::shared_ptr<const HandlerList<PropertyChangedHandler>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = changed_;
    }
    if (handlers)
        for (const auto& entry : *handlers)
            entry.second(*this, e);
}

} // namespace bs::core
