#include "e2e_game.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bs::e2e {

GameScene::GameScene() {
    std::string pattern = (fs::temp_directory_path() / "bs-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const char* sub : {"home", "tmp", "common", "run", "game"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "run", fs::perms::owner_all);
}

GameScene::~GameScene() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

Environment GameScene::Env() const {
    Environment env = CurrentEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY",
                             "SAMPLE_GAME_HOLD", "XDG_CONFIG_DIRS"})
        env.erase(name);
    env["LANG"] = "C.UTF-8";
    env["HOME"] = (root_ / "home").string();
    env["TMPDIR"] = (root_ / "tmp").string();
    env["XDG_RUNTIME_DIR"] = (root_ / "run").string();
    env["XDG_DATA_HOME"] = (root_ / "home/.local/share").string();
    env["XDG_CONFIG_HOME"] = (root_ / "home/.config").string();
    env["XDG_CACHE_HOME"] = (root_ / "home/.cache").string();
    env["XDG_DATA_DIRS"] = (root_ / "common").string();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["SAMPLE_GAME_REPORT"] = Report().string();
    // In a sanitizer build the program's exit is leak-checked; the libraries Qt loads keep caches.
    const std::string lsan = env.count("LSAN_OPTIONS") ? env["LSAN_OPTIONS"] + ":" : "";
    env["LSAN_OPTIONS"] = lsan + "suppressions=" E2E_LSAN_SUPPRESSIONS;
    return env;
}

void GameScene::WatchBoxes(Environment& env) const {
    env["LD_PRELOAD"] = E2E_BOX_TEXT_PROBE;
    env["E2E_BOX_LOG"] = (root_ / "boxes.txt").string();
    // A sanitizer build would refuse a library loaded before its runtime.
    const std::string asan = env.count("ASAN_OPTIONS") ? env["ASAN_OPTIONS"] + ":" : "";
    env["ASAN_OPTIONS"] = asan + "verify_asan_link_order=0";
}

std::vector<std::string> GameScene::BoxTexts() const {
    std::vector<std::string> texts;
    std::ifstream in(root_ / "boxes.txt");
    for (std::string line; std::getline(in, line);) texts.push_back(line);
    return texts;
}

bool GameScene::WriteGame(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {E2E_WRITE_SAMPLE_GAME, Game().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    ChildProcess writer(argv, Env(), root_ / "writer.out");
    const auto code = writer.Wait(std::chrono::minutes(8));
    lastOutput_ = writer.Output();
    return code == 0;
}

std::unique_ptr<ChildProcess> GameScene::Start(const std::vector<std::string>& args, const Environment& env,
                                               const std::string& outputName) {
    std::vector<std::string> argv = {(Game() / "bootstrapper").string()};
    argv.insert(argv.end(), args.begin(), args.end());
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
    const std::string text = ReadText(Report());
    const std::string prefix = "sample_game_runtime: arg[";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.rfind(prefix, 0) == 0) args.push_back(line.substr(line.find("]=") + 2));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return args;
}

std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace bs::e2e
