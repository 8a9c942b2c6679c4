#pragma once
// One end-to-end scene: a private root folder standing in for the user's folders, a sample game
// written into it by the sample-game writer, and runs of the real bootstrapper copied into that
// game's folder. Each scene's game has a name of its own, so scenes never share the instance
// mutex or a permanent cache. Not thread-safe.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_process.hpp"

namespace bs::e2e {

class GameScene final {
public:
    GameScene();   // makes the private root; removed again by the destructor
    ~GameScene();  // also removes the scene's permanent cache

    // Runs the sample-game writer into Game() with `options` (after the scene's game name, which
    // they may override); true when it succeeded.
    bool WriteGame(const std::vector<std::string>& options = {});

    // The environment every run gets: the private folders, English, Qt offscreen (Linux), and the
    // stand-in game's report file.
    Environment Env() const;
    // Starts the bootstrapper of the game folder with `args` (after its own path).
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args, const Environment& env,
                                        const std::string& outputName = "bootstrapper.out");
    // Starts it and waits for its exit code (eight minutes at most, a guard against a hang); none
    // when it did not end.
    std::optional<int> Run(const std::vector<std::string>& args = {});

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Game() const { return root_ / "game"; }
    std::filesystem::path Temp() const { return root_ / "tmp"; }
    // The writer's options for a permanent cache of this scene, and where that cache lies (below
    // the common application-data folder).
    std::vector<std::string> PermanentCacheOptions() const;
    std::filesystem::path PermanentCache() const;
    std::filesystem::path Report() const { return root_ / "game-report.txt"; }
    std::string LastOutput() const { return lastOutput_; }

    // Makes the bootstrapper started with `env` record the text of every message box it shows
    // (the box-text probe, a Qt plugin); BoxTexts() reads them.
    void WatchBoxes(Environment& env) const;
    // The texts of the boxes shown so far, in order.
    std::vector<std::string> BoxTexts() const;

    // The stand-in game's report: its arguments in order (argv[1] first); empty when it did not run.
    std::vector<std::string> GameArguments() const;

private:
    std::filesystem::path root_;
    std::string lastOutput_;
};

// Makes the user interface of a run started with `env` speak the language of `locale`
// ("el_GR.UTF-8"). Under Wine the Windows UI language follows these variables too.
void UseLanguage(Environment& env, const std::string& locale);

// The folder entries below `folder` (files and folders, "/"-separated, sorted).
std::vector<std::string> Tree(const std::filesystem::path& folder);

} // namespace bs::e2e
