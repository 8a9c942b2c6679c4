// Child process for the platform tests. The mode comes from the environment so that every
// argument stays under test:
//   BS_HELPER_MODE=args   writes the working folder and each argument, each ended by NUL, to
//                         the file $BS_HELPER_OUT
//   BS_HELPER_MODE=exit   exits with the code given as the first argument
//   BS_HELPER_MODE=mutex  takes the named mutex given as the first argument: exit 10 when it
//                         was new, 11 when it existed
//   BS_HELPER_MODE=wait   waits until the file given as the first argument exists
//   BS_HELPER_MODE=signals exits 0 when no signal is blocked and SIGPIPE has its default action
#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/named_mutex.hpp"

int main(int argc, char** argv) {
    const char* mode = std::getenv("BS_HELPER_MODE");
    const std::string m = mode != nullptr ? mode : "";
    if (m == "args") {
        std::ofstream out(std::getenv("BS_HELPER_OUT"), std::ios::binary);
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        out << (ec ? std::string("?") : cwd.string()) << '\0';
        for (int i = 1; i < argc; ++i) out << argv[i] << '\0';
        return out ? 0 : 2;
    }
    if (m == "exit" && argc > 1) return std::atoi(argv[1]);
    if (m == "mutex" && argc > 1) {
        bool createdNew = false;
        bs::platform::NamedMutex mutex = bs::platform::NamedMutex::Create(argv[1], createdNew);
        return createdNew ? 10 : 11;
    }
    if (m == "wait" && argc > 1) {
        std::error_code ec;
        while (!std::filesystem::exists(argv[1], ec)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
#ifndef _WIN32
    if (m == "signals") {
        sigset_t blocked;
        struct sigaction pipe {};
        if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigaction(SIGPIPE, nullptr, &pipe) != 0)
            return 5;
        return sigismember(&blocked, SIGUSR1) == 0 && pipe.sa_handler == SIG_DFL ? 0 : 4;
    }
#endif
    return 3;
}
