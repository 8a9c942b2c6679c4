// From the bootstrapper's start to the start of the game, in a prepared game folder.
//   BS_BENCH_GAME:   the game folder (its bootstrapper is started, without arguments)
//   BS_BENCH_REPORT: the stand-in game's report file (SAMPLE_GAME_REPORT of the environment)
// Each iteration starts the bootstrapper, reads the wall-clock start time the stand-in game wrote,
// and counts the time from just before the start to that moment (manual time). The run's exit
// (game exit, cache clean-up, window shutdown) is waited for but not counted.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

long long ReportedStartNs(const std::string& report) {
    std::ifstream in(report);
    const std::string key = "sample_game_runtime: started-ns=";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
    return -1;
}

void BM_StartToLaunch(benchmark::State& state) {
    const char* game = std::getenv("BS_BENCH_GAME");
    const char* report = std::getenv("BS_BENCH_REPORT");
    if (!game || !report) {
        state.SkipWithError("BS_BENCH_GAME and BS_BENCH_REPORT must be set");
        return;
    }
    std::string exe = std::string(game) + "/bootstrapper";
    char* argv[] = {exe.data(), nullptr};
    for (auto _ : state) {
        std::remove(report);
        const auto start = std::chrono::system_clock::now().time_since_epoch();
        pid_t pid = 0;
        posix_spawn_file_actions_t quiet;  // the game's output must not mix with the results
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (rc != 0) {
            state.SkipWithError("cannot start the bootstrapper");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const long long launched = ReportedStartNs(report);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || launched < 0) {
            state.SkipWithError("the bootstrapper did not launch the game");
            return;
        }
        const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start).count();
        state.SetIterationTime(static_cast<double>(launched - startNs) / 1e9);
    }
}
BENCHMARK(BM_StartToLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
