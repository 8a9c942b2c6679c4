// Stand-in for a game's runtime: prints the arguments it received, one per line, and exits 0.
// Test support through the environment:
//   SAMPLE_GAME_REPORT=<file>  also write the lines, and the wall-clock start time, to that file
//   SAMPLE_GAME_HOLD=<file>    before exiting, wait until that file exists (at most ten minutes)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const auto started = std::chrono::system_clock::now().time_since_epoch();
    std::ostringstream out;
    out << "sample_game_runtime: argc=" << argc << '\n';
    for (int i = 1; i < argc; ++i) out << "sample_game_runtime: arg[" << i << "]=" << argv[i] << '\n';
    std::fputs(out.str().c_str(), stdout);
    std::fflush(stdout);

    if (const char* report = std::getenv("SAMPLE_GAME_REPORT")) {
        std::ofstream f(report, std::ios::binary | std::ios::trunc);
        f << out.str() << "sample_game_runtime: started-ns="
          << std::chrono::duration_cast<std::chrono::nanoseconds>(started).count() << '\n';
    }
    if (const char* hold = std::getenv("SAMPLE_GAME_HOLD")) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        std::error_code ec;
        while (!std::filesystem::exists(hold, ec) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
