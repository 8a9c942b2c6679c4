#pragma once
// The view model of the one window: its observable display properties, the services the boot
// workflow shares (service lookup, error box, the run's cache folder, shutdown request) and the boot
// workflow itself. No UI toolkit here: the window binds to the notifications, and everything that
// must run on the UI thread goes through the host's dispatcher.
//
// Threading: constructed on the UI thread. Setters may be called from any thread, one writer per
// property at a time; notifications are raised on the setting thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/dialog_service.hpp"
#include "core/image_loader.hpp"
#include "core/observable_object.hpp"
#include "core/package_manager.hpp"
#include "core/service_provider.hpp"
#include "core/ui_dispatcher.hpp"
#include "platform/process.hpp"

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

    // --- Boot workflow ---
    // The workflow's members (boot_workflow*.cpp, cache_preparation.cpp, game_launch.cpp). Members
    // outside this section serve the window and every workflow step.

    // Launch mode, layout and the start of the workflow. UI thread, once the window has loaded.
    // StartTask then runs on a background thread of its own; nothing waits for it.
    void OnLoaded();
    // The boot workflow, run to its end on the calling thread (never the UI thread, whose
    // dispatcher shows the boxes). Every path ends in a shutdown request except a successful
    // launch, whose game exit makes it. Never throws.
    void StartTask();
    // 0 normal, 1 clean-up, 2 prebuild, 3 rebuild, 4 quick load; set by OnLoaded.
    std::int32_t LaunchMode = 0;
    // The mode of a command line: its last argument (argument 0 is the program's own path).
    static std::int32_t LaunchModeFromArgs(const std::vector<std::string>& args);

    // Cache preparation (worker threads). The status the package manager reported at the start
    // of the last BuildCache, before anything was installed or updated.
    PackageStatus CurrentPackageStatus = PackageStatus::UpToDate;
    // Installs or updates the packages after the drive check; a missing drive or too little space
    // is shown and requests the shutdown instead. Throws the first error of its steps.
    void BuildCache();
    // BuildCache, then the cache check and a rebuild when it fails. Never throws: an error becomes
    // one "CachePrep error: " line on the standard output.
    void CachePrep(bool cacheCheckEnabled, const std::string& cacheFolder) noexcept;
    // Deletes the cache, installs every base package again and writes the list. Throws.
    void RebuildCache();

    // The two file checks: 0 intact, 1 a file missing, 2 a file altered (or an empty catalog).
    // They run the shared verification (file_verification.hpp), or GameFileCheck and
    // CacheIntegrityCheck when set (tests set them to control results and timing). Throw the
    // check's error.
    std::int32_t CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList);
    std::int32_t CheckCacheIntegrity(const std::string& cacheFolder);
    std::function<std::int32_t(const data::ListRef<data::FileEntry>&)> GameFileCheck;
    std::function<std::int32_t(const std::string&)> CacheIntegrityCheck;

    // Starts the game with its command line and hides the window, or shows the missing-executable
    // box and requests the shutdown. Worker thread; throws when the process cannot be started.
    void LaunchGame(bool quickLoad, IDialogService& dialogs);
    // The game's exit (on the platform's notification thread): deletes a temporary cache, then
    // requests the shutdown. A failed deletion is written out and shown, and the run still ends.
    void OnGameExited();
    // The newest save slot of the game, or -1.
    std::int32_t FindLatestSaveSlot();
    // The game's start information and process, once per process; written before the start.
    static platform::ProcessStartInfo GameStartInfo;
    static std::unique_ptr<platform::Process> GameProcess;

    // True once a workflow step has requested the shutdown; the workflow then stops, so that no
    // further box is shown and the game is never started while the program is ending.
    bool IsShutdownRequested() const noexcept { return shutdownRequested_; }

private:
    // Ends a run that will not start the game: discards a temporary cache, then Shutdown.
    void RequestShutdown();
    // Whether the manifest asks for a temporary cache (false before the package manager is set).
    bool UsesTemporaryCache() const;
    // A temporary cache serves its own run alone: removed when the run ends without the game.
    // A failure is written to the console; never throws.
    void DiscardTemporaryCache() noexcept;
    void RunWorkflow(IDialogService& dialogs);
    void RunNormalStart(IDialogService& dialogs);
    std::atomic<bool> shutdownRequested_{false};

public:
    // --- End of boot workflow ---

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
