#pragma once
// A small service container: singletons registered by interface type, either as an instance made
// during registration or as a factory run on the first request. The provider owns every instance
// for its whole life. Requests are safe from any thread; a factory runs at most once, on the thread
// of the first request, and may itself request other services.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

#include "common/errors.hpp"

namespace bs::core {

class ServiceProvider;

// The registrations, in the order they are made; turned into a provider by Build().
class ServiceCollection final {
public:
    template <class I>
    ServiceCollection& AddSingleton(std::shared_ptr<I> instance) {
        Add(typeid(I), [instance](ServiceProvider&) { return std::shared_ptr<void>(instance); });
        return *this;
    }

    template <class I, class F>
    ServiceCollection& AddSingleton(F factory) {
        Add(typeid(I), [f = std::move(factory)](ServiceProvider& p) {
            std::shared_ptr<I> made = f(p);
            return std::shared_ptr<void>(std::move(made));
        });
        return *this;
    }

    // A later registration of the same interface replaces an earlier one.
    std::unique_ptr<ServiceProvider> Build();

private:
    using Factory = std::function<std::shared_ptr<void>(ServiceProvider&)>;
    void Add(std::type_index type, Factory factory) { registrations_[type] = std::move(factory); }

    std::map<std::type_index, Factory> registrations_;
};

class ServiceProvider final {
public:
    ServiceProvider(const ServiceProvider&) = delete;
    ServiceProvider& operator=(const ServiceProvider&) = delete;

    // The singleton of `I`, made on first request; null when `I` is not registered. A factory's
    // exception reaches the caller, and the next request tries the factory again.
    template <class I>
    std::shared_ptr<I> GetService() {
        return std::static_pointer_cast<I>(Get(typeid(I)));
    }

    // As GetService, but a missing registration (or a factory that gave null) throws
    // bs::InvalidOperationError "Service missing".
    template <class I>
    std::shared_ptr<I> GetRequiredService() {
        auto service = GetService<I>();
        if (!service)
            throw InvalidOperationError("Service missing");
        return service;
    }

private:
    friend class ServiceCollection;
    using Factory = std::function<std::shared_ptr<void>(ServiceProvider&)>;
    struct Entry {
        Factory factory;
        std::mutex making;
        bool made = false;
        std::shared_ptr<void> instance;
    };

    explicit ServiceProvider(std::map<std::type_index, Factory> registrations);
    std::shared_ptr<void> Get(std::type_index type);

    std::map<std::type_index, std::unique_ptr<Entry>> entries_;
};

} // namespace bs::core
