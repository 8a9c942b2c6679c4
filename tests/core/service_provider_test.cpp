// The service container: singletons by interface, made at registration or on first request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/service_provider.hpp"

namespace bs::core {
namespace {

class IClock {
public:
    virtual ~IClock() = default;
    virtual int Now() = 0;
};
class Clock final : public IClock {
public:
    int Now() override { return 7; }
};
class IReporter {
public:
    virtual ~IReporter() = default;
    virtual std::shared_ptr<IClock> UsedClock() = 0;
};
// Hands back the clock it was built with, so a test can compare it with the provider's own clock
// by address.
class Reporter final : public IReporter {
public:
    explicit Reporter(std::shared_ptr<IClock> clock) : clock_(std::move(clock)) {}
    std::shared_ptr<IClock> UsedClock() override { return clock_; }

private:
    std::shared_ptr<IClock> clock_;
};
// No test registers this interface, which makes it the probe for failed lookups.
class IUnregistered {
public:
    virtual ~IUnregistered() = default;
};

// Both lookups must return the registered object itself. Comparing raw pointers would expose a
// copy, which comparing values from Now() could not.
TEST(ServiceProvider, InstanceRegistrationHandsOutThatObject) {
    auto clock = std::make_shared<Clock>();
    ServiceCollection services;
    services.AddSingleton<IClock>(std::shared_ptr<IClock>(clock));
    auto provider = services.Build();
    EXPECT_EQ(provider->GetService<IClock>().get(), clock.get());
    EXPECT_EQ(provider->GetRequiredService<IClock>().get(), clock.get());
}

// The factory receives the provider, so it can request IClock while its own service is being made.
// A container that held a plain, non-recursive lock during the factory call would deadlock here.
TEST(ServiceProvider, FactoryRunsOnceOnFirstRequestAndMayUseOtherServices) {
    int made = 0;
    ServiceCollection services;
    services.AddSingleton<IClock>(std::shared_ptr<IClock>(std::make_shared<Clock>()));
    services.AddSingleton<IReporter>([&made](ServiceProvider& p) {
        ++made;
        return std::make_shared<Reporter>(p.GetRequiredService<IClock>());
    });
    auto provider = services.Build();
    // Build alone must not run the factory; the counter rises only with the first lookup and stays
    // at 1 after the second.
    EXPECT_EQ(made, 0);
    auto first = provider->GetService<IReporter>();
    auto second = provider->GetService<IReporter>();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->UsedClock().get(), provider->GetService<IClock>().get());
}

TEST(ServiceProvider, UnregisteredServiceIsNoneOrServiceMissing) {
    ServiceCollection services;
    auto provider = services.Build();
    EXPECT_EQ(provider->GetService<IUnregistered>(), nullptr);
    EXPECT_THAT([&] { provider->GetRequiredService<IUnregistered>(); },
                ::testing::ThrowsMessage<InvalidOperationError>("Service missing"));
}

// A throw must not leave a broken or empty instance behind. The first request counts attempt 1 and
// fails, the second counts attempt 2 and gets a clock.
TEST(ServiceProvider, FailingFactoryReachesTheCallerAndIsTriedAgain) {
    int attempts = 0;
    ServiceCollection services;
    services.AddSingleton<IClock>([&attempts](ServiceProvider&) -> std::shared_ptr<IClock> {
        if (++attempts == 1)
            throw IoError("not yet");
        return std::make_shared<Clock>();
    });
    auto provider = services.Build();
    EXPECT_THROW(provider->GetService<IClock>(), IoError);
    EXPECT_NE(provider->GetService<IClock>(), nullptr);
    EXPECT_EQ(attempts, 2);
}

// A null result is no error for GetService, which passes it on. GetRequiredService treats it like
// a missing registration and throws.
TEST(ServiceProvider, FactoryGivingNoneIsServiceMissingForRequiredLookups) {
    ServiceCollection services;
    services.AddSingleton<IClock>([](ServiceProvider&) { return std::shared_ptr<IClock>(); });
    auto provider = services.Build();
    EXPECT_EQ(provider->GetService<IClock>(), nullptr);
    EXPECT_THROW(provider->GetRequiredService<IClock>(), InvalidOperationError);
}

TEST(ServiceProvider, ConcurrentFirstRequestsShareOneInstance) {
    // Atomic, because a container that ran the factory on several threads at once would otherwise
    // make the count itself a data race.
    std::atomic<int> made = 0;
    ServiceCollection services;
    services.AddSingleton<IClock>([&made](ServiceProvider&) {
        ++made;
        return std::make_shared<Clock>();
    });
    auto provider = services.Build();
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the vector needs no lock. It is sized before the
    // threads start and read after they are joined. The raw pointers stay valid because the
    // provider keeps the service alive.
    std::vector<IClock*> got(8);
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = provider->GetService<IClock>().get(); });
    for (auto& t : threads)
        t.join();
    // Eight threads may all arrive before a clock exists, yet one factory call must serve them
    // all.
    EXPECT_EQ(made.load(), 1);
    for (IClock* clock : got)
        EXPECT_EQ(clock, got[0]);
}

TEST(ServiceProvider, ServicesLiveAsLongAsTheProvider) {
    // A weak pointer observes the clock without owning it, so it cannot prolong the lifetime being
    // tested.
    std::weak_ptr<IClock> watched;
    {
        ServiceCollection services;
        services.AddSingleton<IClock>([](ServiceProvider&) { return std::make_shared<Clock>(); });
        auto provider = services.Build();
        watched = provider->GetService<IClock>();
        EXPECT_FALSE(watched.expired());
    }
    // The provider went out of scope with the block. The temporary pointer from GetService was
    // gone already, so the provider was the last owner.
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace bs::core
