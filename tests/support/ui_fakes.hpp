#pragma once
// Stand-ins for what the UI toolkit gives the core (the application host, the UI thread's
// dispatcher and the picture decoder), for tests that run the view model without a display.
// Header only: only the test programs that link the core include it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/image_loader.hpp"
#include "core/service_provider.hpp"
#include "core/ui_dispatcher.hpp"

namespace bs::test {

// A UI "thread" that is the calling thread: every action runs at once.
class InlineDispatcher final : public core::IUiDispatcher {
public:
    void Post(std::function<void()> action) override { action(); }
    void Invoke(std::function<void()> action) override { action(); }
};

// An application host whose answers the test sets. It uses the dispatcher it is given (its own
// InlineDispatcher when none) and records each shutdown request; not locked, so a test reads
// `exitCodes` only once the threads that may shut down have ended (or uses `onShutdown`).
class FakeHost final : public core::IAppHost {
public:
    FakeHost() : dispatcher_(inline_) {}
    explicit FakeHost(core::IUiDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    core::ServiceProvider* Services() override { return services.get(); }
    core::IUiDispatcher& Dispatcher() override { return dispatcher_; }
    void ShutdownLifetime(int exitCode) override {
        exitCodes.push_back(exitCode);
        if (onShutdown) onShutdown(exitCode);
    }
    std::vector<std::string> CommandLineArgs() override { return args; }
    std::filesystem::path ProgramFolder() override { return programFolder; }

    std::unique_ptr<core::ServiceProvider> services;  // none unless the test builds one
    std::vector<std::string> args{"bootstrapper"};
    std::filesystem::path programFolder = "/nonexistent-program-folder";
    std::vector<int> exitCodes;
    std::function<void(int exitCode)> onShutdown;

private:
    InlineDispatcher inline_;
    core::IUiDispatcher& dispatcher_;
};

// A decoded picture that remembers which file it came from ("default" for the built-in icon).
class TaggedImage final : public core::UiImage {
public:
    explicit TaggedImage(std::string tag) : tag(std::move(tag)) {}
    const std::string tag;
};

// The tag of a picture the fake decoder made, or "none".
inline std::string TagOf(const std::shared_ptr<core::UiImage>& image) {
    const auto tagged = std::dynamic_pointer_cast<TaggedImage>(image);
    return tagged ? tagged->tag : "none";
}

// A picture decoder for which a file decodes when its first line is "ok"; anything else, or a
// file that cannot be read, gives no picture.
class FakeImageLoader final : public core::IImageLoader {
public:
    std::shared_ptr<core::UiImage> LoadBitmap(const std::filesystem::path& file) override { return Decode(file); }
    std::shared_ptr<core::UiImage> LoadIcon(const std::filesystem::path& file) override { return Decode(file); }
    std::shared_ptr<core::UiImage> DefaultIcon() override { return std::make_shared<TaggedImage>("default"); }

private:
    static std::shared_ptr<core::UiImage> Decode(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string content;
        std::getline(in, content);
        if (content != "ok") return nullptr;
        return std::make_shared<TaggedImage>(file.filename().string());
    }
};

} // namespace bs::test
