#pragma once
// The view model of the one window: its observable display properties, the services the boot
// workflow shares (service lookup, error box, the run's cache folder, shutdown request) and the
// loaded handler that starts the workflow. No UI toolkit here: the window binds to the notifications, and everything that
// must run on the UI thread goes through the host's dispatcher.
//
// Threading: constructed on the UI thread. Setters may be called from any thread, one writer per
// property at a time; notifications are raised on the setting thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/dialog_service.hpp"
#include "core/image_loader.hpp"
#include "core/launch_mode.hpp"
#include "core/observable_object.hpp"
#include "core/service_provider.hpp"
#include "core/ui_dispatcher.hpp"

namespace bs::platform {
class NamedMutex;
}

namespace bs::core {

class IMetadataHandler;
class IPackageManager;

// Window frame: title bar and border, border only, or nothing but the content.
enum class WindowDecorations { None = 0, BorderOnly = 1, Full = 2 };
// Backdrop effects a window may ask for, most preferred first.
enum class WindowTransparencyLevel { None, Transparent, Blur, AcrylicBlur, Mica };
enum class VerticalAlignment { Stretch = 0, Top = 1, Center = 2, Bottom = 3 };

// Compared by identity: assigning a new list is always a change.
using TransparencyLevelList = std::shared_ptr<const std::vector<WindowTransparencyLevel>>;

class MainWindowViewModel final : public ObservableObject {
public:
    // `host` and `images` must outlive the view model. Loads the splash picture and icon from the
    // program folder's "BootAssets" through `images`; looks up no service and starts nothing.
    MainWindowViewModel(IAppHost& host, IImageLoader& images);
    ~MainWindowViewModel() override;

    // Observable display properties, in declaration order.
    WindowDecorations WindowDecoration() const { return windowDecoration_; }
    void SetWindowDecoration(WindowDecorations value);
    const TransparencyLevelList& TransparencyLevels() const { return transparencyLevels_; }
    void SetTransparencyLevels(TransparencyLevelList value);
    const std::string& MessageString() const { return messageString_; }
    void SetMessageString(std::string value);
    bool IsStatusIndeterminate() const { return isStatusIndeterminate_; }
    void SetIsStatusIndeterminate(bool value);
    bool IsWindowVisible() const { return isWindowVisible_; }
    void SetIsWindowVisible(bool value);
    const std::string& WindowTitle() const { return windowTitle_; }
    void SetWindowTitle(std::string value);
    bool ShowSplashImage() const { return showSplashImage_; }
    void SetShowSplashImage(bool value);
    VerticalAlignment StackVAlignment() const { return stackVAlignment_; }
    void SetStackVAlignment(VerticalAlignment value);

    // Plain display properties (no notification), set by the constructor.
    const std::shared_ptr<UiImage>& SplashImage() const { return splashImage_; }
    void SetSplashImage(std::shared_ptr<UiImage> value) { splashImage_ = std::move(value); }
    const std::shared_ptr<UiImage>& SplashIcon() const { return splashIcon_; }
    void SetSplashIcon(std::shared_ptr<UiImage> value) { splashIcon_ = std::move(value); }

    // "BootAssets/SplashImage.webp", else "BootAssets/SplashImage.png", decoded; null when neither
    // file exists or the chosen one cannot be decoded. UI thread.
    std::shared_ptr<UiImage> LoadSplashImage();
    // "BootAssets/SplashIcon.ico" when it exists and decodes, else the built-in icon. UI thread.
    std::shared_ptr<UiImage> LoadSplashIcon();

    // The notification arguments, one immutable object per property, made once per process in the
    // declaration order above. Unknown names give null.
    static const PropertyChangingEventArgs* CachedChangingArgs(const std::string& propertyName);
    static const PropertyChangedEventArgs* CachedChangedArgs(const std::string& propertyName);

    // --- Shared services of the workflow steps ---

    // The host's singleton of `I`. Any thread. Throws bs::InvalidOperationError "Service missing"
    // when there is no provider or no such service.
    template <class I>
    std::shared_ptr<I> GetService() {
        ServiceProvider* services = host_.Services();
        if (!services)
            throw InvalidOperationError("Service missing");
        return services->GetRequiredService<I>();
    }

    // Shows the error box (title ErrorTitleString, `text` unchanged, one OK button, error icon, no
    // owner) on the UI thread and waits until it is closed. Uses `dialogs` when given, else looks
    // the dialog service up. Any thread except the UI thread, where it runs the box itself.
    void ErrorBox(const std::string& text, IDialogService* dialogs = nullptr);

    // The folder into which the package manager installs: the packaged application's local cache
    // folder, else the metadata handler's cache path. Any thread. Throws bs::InvalidOperationError
    // "Service missing" before PackageManager is set.
    std::string RunCacheFolder() const;

    // Closes the instance mutex (when held) and posts the end of the run (exit code 0) to the UI
    // thread; returns at once. Any thread, one caller at a time.
    void Shutdown();

    // Set once by the boot workflow, never cleared.
    std::shared_ptr<IMetadataHandler> MetadataHandler;
    std::shared_ptr<IPackageManager> PackageManager;
    std::shared_ptr<platform::NamedMutex> InstanceMutex;

    IAppHost& Host() const { return host_; }

    // The mode of this start, set from the host's command line by OnLoaded.
    core::LaunchMode LaunchMode = core::LaunchMode::Normal;
    // Started by OnLoaded once the layout is set: the application starts its boot workflow here
    // (boot_workflow.hpp). Empty: nothing is started.
    std::function<void()> StartWorkflow;
    // The loaded handler. UI thread, once the window has loaded: reads the launch mode, lays the
    // window out for the splash picture or without one, then calls StartWorkflow.
    void OnLoaded();

private:
    IAppHost& host_;
    IImageLoader& images_;

    WindowDecorations windowDecoration_ = WindowDecorations::Full;
    TransparencyLevelList transparencyLevels_;
    std::string messageString_;
    bool isStatusIndeterminate_ = false;
    bool isWindowVisible_ = true;
    std::string windowTitle_;
    bool showSplashImage_ = true;
    VerticalAlignment stackVAlignment_ = VerticalAlignment::Bottom;
    std::shared_ptr<UiImage> splashImage_;
    std::shared_ptr<UiImage> splashIcon_;
};

} // namespace bs::core
