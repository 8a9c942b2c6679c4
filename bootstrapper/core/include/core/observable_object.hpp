#pragma once
// Observable base object: raises "property changing" before and "property changed" after a stored
// value changes, on the calling thread, synchronously. Argument objects are supplied by the caller
// (cached once per property), so a notification allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bs::core {

// Immutable argument of a PropertyChanging notification.
class PropertyChangingEventArgs final {
public:
    explicit PropertyChangingEventArgs(std::string propertyName) : name_(std::move(propertyName)) {}
    const std::string& PropertyName() const noexcept { return name_; }

private:
    std::string name_;
};

// Immutable argument of a PropertyChanged notification.
class PropertyChangedEventArgs final {
public:
    explicit PropertyChangedEventArgs(std::string propertyName) : name_(std::move(propertyName)) {}
    const std::string& PropertyName() const noexcept { return name_; }

private:
    std::string name_;
};

class ObservableObject;
using PropertyChangingHandler =
    std::function<void(const ObservableObject& sender, const PropertyChangingEventArgs& e)>;
using PropertyChangedHandler =
    std::function<void(const ObservableObject& sender, const PropertyChangedEventArgs& e)>;

// Subscriptions may be added and removed from any thread, also while a notification runs; a
// notification calls the handlers that were attached when it began.
class ObservableObject {
public:
    using SubscriptionId = std::uint64_t;

    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    SubscriptionId AddPropertyChanging(PropertyChangingHandler handler);
    SubscriptionId AddPropertyChanged(PropertyChangedHandler handler);
    // Unknown ids are ignored.
    void RemovePropertyChanging(SubscriptionId id);
    void RemovePropertyChanged(SubscriptionId id);

protected:
    void OnPropertyChanging(const PropertyChangingEventArgs& e) const;
    void OnPropertyChanged(const PropertyChangedEventArgs& e) const;

    // Stores `value` in `field` and raises both notifications when `equal(field, value)` is false;
    // returns whether it changed.
    template <class T, class Equal = std::equal_to<T>>
    bool SetProperty(T& field, T value, const PropertyChangingEventArgs& changing,
                     const PropertyChangedEventArgs& changed, Equal equal = {}) {
        if (equal(field, value))
            return false;
        OnPropertyChanging(changing);
        field = std::move(value);
        OnPropertyChanged(changed);
        return true;
    }

private:
    template <class H>
    using HandlerList = std::vector<std::pair<SubscriptionId, H>>;

    mutable std::mutex mutex_;
    SubscriptionId nextId_ = 1;
    std::shared_ptr<const HandlerList<PropertyChangingHandler>> changing_;
    std::shared_ptr<const HandlerList<PropertyChangedHandler>> changed_;
};

} // namespace bs::core
