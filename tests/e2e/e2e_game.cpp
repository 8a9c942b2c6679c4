/*
 * Builds a throwaway world for one bootstrapper test and runs programs in it. The random name of
 * the root folder is the scene's identity: it also goes into the game's name and the permanent
 * cache's path. WriteGame has to fill the game folder before Start or Run can launch the
 * bootstrapper from there. Results come back through files below the root, which the report and
 * box readers parse afresh on each call.
 */
#include "e2e_game.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "e2e_system.hpp"

namespace fs = std::filesystem;

namespace bs::e2e {
namespace {

const fs::path kCacheGroup = "Bootstrapper E2E";

// create_directory returns false for a folder that already exists, so a name taken by another
// scene leads to a new draw; other failures throw at once.
fs::path MakeUniqueFolder(const fs::path& parent) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = parent / ("bs-e2e-" + std::to_string(random() % 1000000000u));
        if (fs::create_directory(folder)) return folder;
    }
    throw std::runtime_error("no unique folder below " + parent.string());
}

} // namespace

GameScene::GameScene() : root_(MakeUniqueFolder(fs::temp_directory_path())) {
    for (const char* sub : {"home", "tmp", "common", "run", "game"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "run", fs::perms::owner_all);
}

// The cache lies outside what removing the root is sure to cover, so it goes separately. Errors
// land in ec because a destructor must not throw, and remove deletes the group folder only if it
// is empty.
GameScene::~GameScene() {
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove_all(PermanentCache(), ec);
    fs::remove(PermanentCache().parent_path(), ec);  // when no other scene's cache is left there
}

Environment GameScene::Env() const {
    Environment env = CurrentEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SAMPLE_GAME_HOLD", "QT_QPA_GENERIC_PLUGINS"})
        env.erase(name);
    UseLanguage(env, "C.UTF-8");
    UsePrivateFolders(env, root_);
    env["SAMPLE_GAME_REPORT"] = Report().string();
    // In a sanitizer build the program's exit is leak-checked; the libraries Qt loads keep caches.
    const std::string lsan = env.count("LSAN_OPTIONS") ? env["LSAN_OPTIONS"] + ":" : "";
    env["LSAN_OPTIONS"] = lsan + "suppressions=" E2E_LSAN_SUPPRESSIONS;
    return env;
}

// LC_ALL and LC_MESSAGES take precedence over LANG, and gettext reads LANGUAGE before them, so a
// leftover value would defeat the new locale.
void UseLanguage(Environment& env, const std::string& locale) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.erase(name);
    env["LANG"] = locale;
}

void GameScene::WatchBoxes(Environment& env) const {
    // The probe's folder goes in front of an inherited plugin path, which stays usable behind the
    // separator.
    const std::string plugins = env.count("QT_PLUGIN_PATH") ? kPathListSeparator + env["QT_PLUGIN_PATH"] : "";
    env["QT_PLUGIN_PATH"] = fs::path(E2E_QT_PLUGINS).make_preferred().string() + plugins;
    env["QT_QPA_GENERIC_PLUGINS"] = "e2eboxtextprobe";
    env["E2E_BOX_LOG"] = (root_ / "boxes.txt").string();
}

std::vector<std::string> GameScene::BoxTexts() const {
    std::vector<std::string> texts;
    std::ifstream in(root_ / "boxes.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) texts.push_back(line);
    return texts;
}

// Must name the same group and folder as PermanentCache(), or the destructor would miss the cache
// the game made.
std::vector<std::string> GameScene::PermanentCacheOptions() const {
    return {"--permanent", (kCacheGroup / root_.filename()).generic_string()};
}

fs::path GameScene::PermanentCache() const {
    return CommonAppDataFolder(root_) / kCacheGroup / root_.filename();
}

bool GameScene::WriteGame(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {E2E_WRITE_SAMPLE_GAME, Game().string(), "--name",
                                     "Sample Game " + root_.filename().string()};
    // The caller's options come last so that they can override the name given above.
    argv.insert(argv.end(), options.begin(), options.end());
    ChildProcess writer(argv, Env(), root_ / "writer.out");
    const auto code = writer.Wait(std::chrono::minutes(8));
    lastOutput_ = writer.Output();
    // A writer that timed out has no exit code, and an empty optional compares unequal to 0, so
    // that counts as failure too.
    return code == 0;
}

std::unique_ptr<ChildProcess> GameScene::Start(const std::vector<std::string>& args, const Environment& env,
                                               const std::string& outputName) {
    std::vector<std::string> argv = {(Game() / kBootstrapperFileName).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Clears the output of an earlier run under the same name.
    fs::remove(root_ / outputName);
    return std::make_unique<ChildProcess>(argv, env, root_ / outputName);
}

std::optional<int> GameScene::Run(const std::vector<std::string>& args) {
    auto process = Start(args, Env());
    const auto code = process->Wait(std::chrono::minutes(8));
    lastOutput_ = process->Output();
    return code;
}

std::vector<std::string> GameScene::GameArguments() const {
    std::vector<std::string> args;
    std::ifstream in(Report(), std::ios::binary);
    const std::string prefix = "sample_game_runtime: arg[";
    // The first "]=" ends the index, so "sample_game_runtime: arg[1]=a]=b" yields "a]=b".
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) args.push_back(line.substr(line.find("]=") + 2));
    return args;
}

std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list; an error midway ends the walk with the
    // names found so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace bs::e2e
