/*
 * Keeps the state of the start-up window and passes each setter's change to SetProperty with
 * prebuilt event arguments. The constructor fills the fields directly and loads the splash image
 * and icon from the BootAssets folder. OnLoaded later works out the launch mode, fits the window
 * to whether a splash image was found, and then calls StartWorkflow. The name table, the Property
 * enum and both argument caches share one order, which ties a setter to its event.
 */
#include "core/main_window_view_model.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/app_resources.hpp"

namespace bs::core {
namespace {

// The position of a name is its Property value: kMessageString is 2 and picks "MessageString". A
// new property must go to the same place in both lists, and the array size must grow with it, or
// setters announce the wrong name.
constexpr std::array<const char*, 8> kPropertyNames = {
    "WindowDecoration", "TransparencyLevels", "MessageString",    "IsStatusIndeterminate",
    "IsWindowVisible",  "WindowTitle",        "ShowSplashImage", "StackVAlignment"};

enum Property { kWindowDecoration, kTransparencyLevels, kMessageString, kIsStatusIndeterminate,
                kIsWindowVisible, kWindowTitle, kShowSplashImage, kStackVAlignment };

template <class Args>
std::vector<Args> MakeArgs() {
    std::vector<Args> made;
    made.reserve(kPropertyNames.size());
    for (const char* name : kPropertyNames)
        made.emplace_back(name);
    return made;
}

// One immutable argument object per property, made the first time a table is needed.
const std::vector<PropertyChangingEventArgs>& PropertyChangingArgsCache() {
    // The static vector is const and lives until the program ends, so references and pointers to
    // its elements can be handed out freely. Its initialisation runs once, even when several
    // threads arrive together.
    static const std::vector<PropertyChangingEventArgs> cache = MakeArgs<PropertyChangingEventArgs>();
    return cache;
}

const std::vector<PropertyChangedEventArgs>& PropertyChangedArgsCache() {
    static const std::vector<PropertyChangedEventArgs> cache = MakeArgs<PropertyChangedEventArgs>();
    return cache;
}

// The enum value is used as an index without a range check, so it must be one of the listed
// properties.
const PropertyChangingEventArgs& Changing(Property p) { return PropertyChangingArgsCache()[p]; }
const PropertyChangedEventArgs& Changed(Property p) { return PropertyChangedArgsCache()[p]; }

// Linear search by name that returns the address of the cached element itself, not of a copy. An
// unknown name gives null, which callers of the two Cached lookups must expect.
template <class Args>
const Args* Find(const std::vector<Args>& cache, const std::string& name) {
    for (const Args& args : cache)
        if (args.PropertyName() == name)
            return &args;
    return nullptr;
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With an error code passed in, a path that is missing or cannot be examined counts as "no
    // file" instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

// Assigns the fields rather than calling the setters, so construction goes past SetProperty. The
// host must already be stored in host_ when the two loaders run, because they ask it for the
// program folder.
MainWindowViewModel::MainWindowViewModel(IAppHost& host, IImageLoader& images)
    : host_(host), images_(images) {
    windowDecoration_ = WindowDecorations::Full;
    // The list is const behind its pointer: changing the levels means handing
    // SetTransparencyLevels a new list, not editing this one.
    transparencyLevels_ = std::make_shared<const std::vector<WindowTransparencyLevel>>(
        std::vector{WindowTransparencyLevel::Mica, WindowTransparencyLevel::AcrylicBlur,
                    WindowTransparencyLevel::Blur});
    messageString_.clear();
    isWindowVisible_ = true;
    windowTitle_ = AppResources::AppTitleString();
    splashImage_ = LoadSplashImage();
    splashIcon_ = LoadSplashIcon();
    // Starts as true even when no image was loaded; OnLoaded turns it off in that case.
    showSplashImage_ = true;
    stackVAlignment_ = VerticalAlignment::Bottom;
}

MainWindowViewModel::~MainWindowViewModel() = default;

const PropertyChangingEventArgs* MainWindowViewModel::CachedChangingArgs(const std::string& name) {
    return Find(PropertyChangingArgsCache(), name);
}

const PropertyChangedEventArgs* MainWindowViewModel::CachedChangedArgs(const std::string& name) {
    return Find(PropertyChangedArgsCache(), name);
}

void MainWindowViewModel::SetWindowDecoration(WindowDecorations value) {
    SetProperty(windowDecoration_, value, Changing(kWindowDecoration), Changed(kWindowDecoration));
}

void MainWindowViewModel::SetTransparencyLevels(TransparencyLevelList value) {
    SetProperty(transparencyLevels_, std::move(value), Changing(kTransparencyLevels),
                Changed(kTransparencyLevels));
}

void MainWindowViewModel::SetMessageString(std::string value) {
    SetProperty(messageString_, std::move(value), Changing(kMessageString), Changed(kMessageString));
}

void MainWindowViewModel::SetIsStatusIndeterminate(bool value) {
    SetProperty(isStatusIndeterminate_, value, Changing(kIsStatusIndeterminate),
                Changed(kIsStatusIndeterminate));
}

void MainWindowViewModel::SetIsWindowVisible(bool value) {
    SetProperty(isWindowVisible_, value, Changing(kIsWindowVisible), Changed(kIsWindowVisible));
}

void MainWindowViewModel::SetWindowTitle(std::string value) {
    SetProperty(windowTitle_, std::move(value), Changing(kWindowTitle), Changed(kWindowTitle));
}

void MainWindowViewModel::SetShowSplashImage(bool value) {
    SetProperty(showSplashImage_, value, Changing(kShowSplashImage), Changed(kShowSplashImage));
}

void MainWindowViewModel::SetStackVAlignment(VerticalAlignment value) {
    SetProperty(stackVAlignment_, value, Changing(kStackVAlignment), Changed(kStackVAlignment));
}

// With a splash image the window loses its decorations and transparency; without one the image
// area is hidden and the stack moves to the centre. The launch mode and these properties are set
// before the workflow starts, so the callback finds them settled.
void MainWindowViewModel::OnLoaded() {
    LaunchMode = LaunchModeFromArgs(host_.CommandLineArgs());
    if (SplashImage()) {
        SetWindowDecoration(WindowDecorations::None);
        SetTransparencyLevels(std::make_shared<const std::vector<WindowTransparencyLevel>>(
            std::vector{WindowTransparencyLevel::None}));
    } else {
        SetShowSplashImage(false);
        SetStackVAlignment(VerticalAlignment::Center);
    }
    if (StartWorkflow) StartWorkflow();
}

// The WebP file wins when both exist. Once it is found, the loader's result is returned as it is
// and the PNG is not tried. Null means neither file exists or the loader gave none.
std::shared_ptr<UiImage> MainWindowViewModel::LoadSplashImage() {
    const std::filesystem::path assets = host_.ProgramFolder() / "BootAssets";
    if (IsFile(assets / "SplashImage.webp"))
        return images_.LoadBitmap(assets / "SplashImage.webp");
    if (IsFile(assets / "SplashImage.png"))
        return images_.LoadBitmap(assets / "SplashImage.png");
    return nullptr;
}

std::shared_ptr<UiImage> MainWindowViewModel::LoadSplashIcon() {
    const std::filesystem::path icon = host_.ProgramFolder() / "BootAssets" / "SplashIcon.ico";
    std::shared_ptr<UiImage> loaded = IsFile(icon) ? images_.LoadIcon(icon) : nullptr;
    // The default icon covers two cases: no icon file, and a file for which the loader returned
    // null.
    return loaded ? loaded : images_.DefaultIcon();
}

} // namespace bs::core
