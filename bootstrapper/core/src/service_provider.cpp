/*
 * Creates services on demand and keeps one instance per type. Build moves the registered factories
 * into the provider; Get returns null for an unregistered type, and otherwise runs the factory on
 * the first request and shares its result afterwards.
 */
#include "core/service_provider.hpp"

namespace bs::core {

std::unique_ptr<ServiceProvider> ServiceCollection::Build() {
    return std::unique_ptr<ServiceProvider>(new ServiceProvider(std::move(registrations_)));
}

ServiceProvider::ServiceProvider(std::map<std::type_index, Factory> registrations) {
    for (auto& [type, factory] : registrations) {
        auto entry = std::make_unique<Entry>();
        entry->factory = std::move(factory);
        entries_.emplace(type, std::move(entry));
    }
}

std::shared_ptr<void> ServiceProvider::Get(std::type_index type) {
    auto it = entries_.find(type);
    if (it == entries_.end())
        return nullptr;
    Entry& entry = *it->second;
    // Each entry has its own lock, so a factory can ask the provider for other types while this
    // one is being made.
    std::lock_guard lock(entry.making);
    if (!entry.made) {
        entry.instance = entry.factory(*this);
        entry.made = true;
    }
    return entry.instance;
}

} // namespace bs::core
