// Change notifications of the view model's display properties: order, cached arguments, and
// silence when a value does not change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_window_view_model.hpp"
#include "ui_fakes.hpp"

namespace bs::core {
namespace {

using bs::test::FakeHost;
using bs::test::FakeImageLoader;

// What a notification saw: which event, which property, the argument object, and the value read
// from the view model at that moment.
struct Seen {
    std::string event;
    std::string name;
    // Kept as an untyped address because the changing and changed events pass different argument
    // types. It is only compared, never dereferenced.
    const void* args;
    std::string value;
};

// One row of the table that drives the parameterized tests. `read` turns the value into text, so
// properties of different types can be compared in the same way.
struct PropertyCase {
    const char* name;
    std::function<std::string(const MainWindowViewModel&)> read;
    std::function<void(MainWindowViewModel&)> change;   // to a value other than the default
    std::function<void(MainWindowViewModel&)> same;     // to the value it already has
};

// Keeps test names stable: without it the parameter prints as raw bytes, addresses included.
void PrintTo(const PropertyCase& property, std::ostream* out) { *out << property.name; }

// Uses the address of the list as its text, not its contents. A copy with equal levels therefore
// reads as a different value, which the row for this property depends on.
std::string Levels(const MainWindowViewModel& vm) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(vm.TransparencyLevels().get()));
}

// Built once on first use and kept for the whole run. The function-local static also avoids
// depending on the initialization order of globals, since the test registration below reads it
// during startup.
const std::vector<PropertyCase>& Cases() {
    static const std::vector<PropertyCase> cases = {
        {"WindowDecoration",
         [](auto& vm) { return std::to_string(static_cast<int>(vm.WindowDecoration())); },
         [](auto& vm) { vm.SetWindowDecoration(WindowDecorations::None); },
         [](auto& vm) { vm.SetWindowDecoration(vm.WindowDecoration()); }},
        {"TransparencyLevels", Levels,
         [](auto& vm) {  // a new list with the same levels is a change
             vm.SetTransparencyLevels(std::make_shared<const std::vector<WindowTransparencyLevel>>(
                 *vm.TransparencyLevels()));
         },
         [](auto& vm) { vm.SetTransparencyLevels(vm.TransparencyLevels()); }},
        {"MessageString", [](auto& vm) { return vm.MessageString(); },
         [](auto& vm) { vm.SetMessageString("Loading data..."); },
         [](auto& vm) { vm.SetMessageString(std::string(vm.MessageString())); }},
        {"IsStatusIndeterminate", [](auto& vm) { return std::to_string(vm.IsStatusIndeterminate()); },
         [](auto& vm) { vm.SetIsStatusIndeterminate(true); },
         [](auto& vm) { vm.SetIsStatusIndeterminate(vm.IsStatusIndeterminate()); }},
        {"IsWindowVisible", [](auto& vm) { return std::to_string(vm.IsWindowVisible()); },
         [](auto& vm) { vm.SetIsWindowVisible(false); },
         [](auto& vm) { vm.SetIsWindowVisible(vm.IsWindowVisible()); }},
        {"WindowTitle", [](auto& vm) { return vm.WindowTitle(); },
         [](auto& vm) { vm.SetWindowTitle("Demo Game"); },
         [](auto& vm) { vm.SetWindowTitle(std::string(vm.WindowTitle())); }},
        {"ShowSplashImage", [](auto& vm) { return std::to_string(vm.ShowSplashImage()); },
         [](auto& vm) { vm.SetShowSplashImage(false); },
         [](auto& vm) { vm.SetShowSplashImage(vm.ShowSplashImage()); }},
        {"StackVAlignment",
         [](auto& vm) { return std::to_string(static_cast<int>(vm.StackVAlignment())); },
         [](auto& vm) { vm.SetStackVAlignment(VerticalAlignment::Center); },
         [](auto& vm) { vm.SetStackVAlignment(vm.StackVAlignment()); }},
    };
    return cases;
}

class NotificationTest : public ::testing::TestWithParam<PropertyCase> {
protected:
    // Must be called before the change under test, as it records only later events. The handlers
    // take a copy of `property` but read `vm` live, so each entry holds the value at the moment of
    // the event.
    void Watch(const PropertyCase& property) {
        vm.AddPropertyChanging([this, property](const ObservableObject& sender, const PropertyChangingEventArgs& e) {
            EXPECT_EQ(&sender, &vm);
            seen.push_back({"changing", e.PropertyName(), &e, property.read(vm)});
        });
        vm.AddPropertyChanged([this, property](const ObservableObject& sender, const PropertyChangedEventArgs& e) {
            EXPECT_EQ(&sender, &vm);
            seen.push_back({"changed", e.PropertyName(), &e, property.read(vm)});
        });
    }

    FakeHost host;
    FakeImageLoader images;
    // Declared after `host` and `images`, because members are built in order and the view model
    // takes both as arguments. It is also destroyed before them.
    MainWindowViewModel vm{host, images};
    std::vector<Seen> seen;
};

TEST_P(NotificationTest, ChangingBeforeAndChangedAfterTheStore) {
    const PropertyCase& property = GetParam();
    Watch(property);
    const std::string before = property.read(vm);
    property.change(vm);
    const std::string after = property.read(vm);
    // Guards the table itself: a `change` that set the default value would raise nothing and make
    // the checks below meaningless.
    ASSERT_NE(before, after);
    // An assert rather than an expect, since the next lines index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, "changing");
    EXPECT_EQ(seen[0].name, property.name);
    // The old value is still visible in the first event, and the new one in the second. Together
    // these show that the store happens between the two.
    EXPECT_EQ(seen[0].value, before);
    // Compares addresses, so an argument object made afresh for the event would fail even with the
    // right name.
    EXPECT_EQ(seen[0].args, MainWindowViewModel::CachedChangingArgs(property.name));
    EXPECT_EQ(seen[1].event, "changed");
    EXPECT_EQ(seen[1].name, property.name);
    EXPECT_EQ(seen[1].value, after);
    EXPECT_EQ(seen[1].args, MainWindowViewModel::CachedChangedArgs(property.name));
}

TEST_P(NotificationTest, EqualValueRaisesNothing) {
    const PropertyCase& property = GetParam();
    Watch(property);
    property.same(vm);
    property.change(vm);
    // Drops the events of the real change, so the final check sees only what setting the changed
    // value again raises.
    seen.clear();
    property.same(vm);
    EXPECT_TRUE(seen.empty());
}

TEST_P(NotificationTest, EveryChangePassesTheSameArgumentObjects) {
    const PropertyCase& property = GetParam();
    FakeHost otherHost;
    FakeImageLoader otherImages;
    MainWindowViewModel other(otherHost, otherImages);
    Watch(property);
    property.change(vm);
    // Saves the addresses from the first view model before the second one adds its own entries to
    // `seen`.
    std::vector<const void*> first{seen[0].args, seen[1].args};
    // A second view model shares the process-wide cache.
    other.AddPropertyChanging([&](const ObservableObject&, const PropertyChangingEventArgs& e) {
        seen.push_back({"changing", e.PropertyName(), &e, ""});
    });
    other.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs& e) {
        seen.push_back({"changed", e.PropertyName(), &e, ""});
    });
    // Only `other` changes here, so its two events land at positions 2 and 3, after the two from
    // `vm`.
    property.change(other);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].args, first[0]);
    EXPECT_EQ(seen[3].args, first[1]);
    // The two events must not share one object, which would let the comparisons above pass for the
    // wrong reason.
    EXPECT_NE(first[0], first[1]);
}

INSTANTIATE_TEST_SUITE_P(Properties, NotificationTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationArgsCache, HoldsExactlyTheEightPropertyNames) {
    for (const PropertyCase& property : Cases()) {
        // Stops on a null result, because the next line dereferences the pointer.
        ASSERT_NE(MainWindowViewModel::CachedChangingArgs(property.name), nullptr) << property.name;
        EXPECT_EQ(MainWindowViewModel::CachedChangingArgs(property.name)->PropertyName(), property.name);
        EXPECT_EQ(MainWindowViewModel::CachedChangedArgs(property.name)->PropertyName(), property.name);
    }
    // A name without a cached entry gives null rather than a new object.
    EXPECT_EQ(MainWindowViewModel::CachedChangingArgs("SplashImage"), nullptr);
    // Lookup is case-sensitive: the same letters as IsWindowVisible in lower case find nothing.
    EXPECT_EQ(MainWindowViewModel::CachedChangedArgs("iswindowvisible"), nullptr);
}

// Three of the four calls count: "a", then the empty text, then "A". The second empty text equals
// the first and is silent, while "a" and "A" differ by case.
TEST(NotificationText, AnEmptyTextIsNotEqualToAnotherText) {
    FakeHost host;
    FakeImageLoader images;
    MainWindowViewModel vm(host, images);
    int changed = 0;
    vm.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs&) { ++changed; });
    vm.SetMessageString("a");
    vm.SetMessageString("");
    vm.SetMessageString("");
    vm.SetMessageString("A");
    EXPECT_EQ(changed, 3);
}

// The first change calls all three handlers, the changing one before the changed ones and those in
// the order they were added. After the removals only "second" is left for the second change.
TEST(ObservableSubscriptions, RemovedHandlersAreNotCalledAndOthersStay) {
    FakeHost host;
    FakeImageLoader images;
    MainWindowViewModel vm(host, images);
    std::vector<std::string> calls;
    auto first = vm.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs&) { calls.push_back("first"); });
    vm.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs&) { calls.push_back("second"); });
    auto changing = vm.AddPropertyChanging([&](const ObservableObject&, const PropertyChangingEventArgs&) { calls.push_back("changing"); });
    vm.SetIsStatusIndeterminate(true);
    vm.RemovePropertyChanged(first);
    vm.RemovePropertyChanging(changing);
    // An id that was never handed out is ignored, and the remaining handler still fires below.
    vm.RemovePropertyChanged(9999);
    vm.SetIsStatusIndeterminate(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"changing", "first", "second", "second"}));
}

// Removing a handler from inside its own call alters the list being notified, so the notifying
// code must tolerate that. The second title change must no longer reach it.
TEST(ObservableSubscriptions, AHandlerMayUnsubscribeItselfWhileNotified) {
    FakeHost host;
    FakeImageLoader images;
    MainWindowViewModel vm(host, images);
    int calls = 0;
    // Declared before the handler because the lambda captures it by reference. The real id is
    // assigned when AddPropertyChanged returns, before a title change can run the handler.
    ObservableObject::SubscriptionId id = 0;
    id = vm.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs&) {
        ++calls;
        vm.RemovePropertyChanged(id);
    });
    vm.SetWindowTitle("one");
    vm.SetWindowTitle("two");
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace bs::core
