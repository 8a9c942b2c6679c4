/*
 * Starts a helper program as a child and checks what it receives and how its end is reported.
 * RunHelper covers the plain path of start, wait and exit code; other tests hold the process
 * object themselves to see when the exit notification runs and what destroying the object does
 * while the child or the notification is still running. The helper takes its mode from the
 * environment, so the mode has to be set before the start. A child whose object was destroyed
 * early is waited for by the test.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "common/errors.hpp"
#include "platform/process.hpp"
#include "process_support.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public bs::test::ScratchTest {
protected:
    std::string Out() const { return (Root() / "args.bin").string(); }
};

// Waits for a child whose watcher was stopped: Windows through a handle of our own, POSIX by
// reaping it (the stopped watcher left it to us).
void WaitForStoppedChild(int pid) {
#ifdef _WIN32
    // The right to wait is all that is needed. No handle is taken to mean that the child has
    // already gone.
    HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (child != nullptr) {
        EXPECT_EQ(WaitForSingleObject(child, 60000), WAIT_OBJECT_0);
        CloseHandle(child);
    }
#else
    int status = 0;
    // This succeeds only if nobody has reaped the child yet, so it also shows that the stopped
    // watcher left it alone.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
#endif
}

TEST_F(ProcessTest, PassesTheArgumentsSplitByTheWindowsRules) {
    Set("BS_HELPER_MODE", "args");
    Set("BS_HELPER_OUT", Out());
    // By these rules a\"b gives a"b, the pair "" gives an empty argument, and "x""y" gives x"y.
    // The rest would mean something to a shell and must arrive unchanged.
    const std::string arguments =
        R"(--nwapp="/cache dir/GameData" --rqId=42 a\"b "" "x""y" $HOME `id` ;|&)";
    EXPECT_EQ(test::RunHelper(arguments), 0);
    const std::vector<std::string> written = test::ReadNulSeparated(Out());
    ASSERT_FALSE(written.empty());
    // The first string is the child's working folder, so the arguments start at the second.
    const std::vector<std::string> received(written.begin() + 1, written.end());
    const std::vector<std::string> expected = {"--nwapp=/cache dir/GameData", "--rqId=42", "a\"b",
                                               "", "x\"y", "$HOME", "`id`", ";|&"};
    EXPECT_EQ(received, expected) << "arguments go to the program as they are, without a shell";
}

TEST_F(ProcessTest, RunsInTheGivenWorkingFolderOrTheCurrentOne) {
    Set("BS_HELPER_MODE", "args");
    Set("BS_HELPER_OUT", Out());
    // The child reports its folder with links resolved, so the expected path has to be resolved
    // too.
    const fs::path folder = fs::canonical(Root() / "home");
    EXPECT_EQ(test::RunHelper("x", folder.string()), 0);
    EXPECT_EQ(test::ReadNulSeparated(Out()).at(0), folder.string());

    EXPECT_EQ(test::RunHelper("x"), 0);
    EXPECT_EQ(test::ReadNulSeparated(Out()).at(0), fs::current_path().string());
}

TEST_F(ProcessTest, ExitNotificationFiresOnceOnAnotherThreadWithTheExitCode) {
    Set("BS_HELPER_MODE", "exit");
    std::atomic<int> calls = 0;
    std::thread::id notifiedOn;
    auto process = Process::Start({PLATFORM_HELPER, "7", ""}, [&] {
        notifiedOn = std::this_thread::get_id();
        ++calls;
    });
    EXPECT_GT(process->Id(), 0);
    process->WaitForExit();
    EXPECT_TRUE(process->HasExited());
    EXPECT_EQ(process->ExitCode(), 7);
    // WaitForExit may return only after the notification has run; otherwise the count could still
    // be 0 here, and reading notifiedOn below would race with the watcher.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(notifiedOn, std::this_thread::get_id());
    process->WaitForExit();
    // A second wait on an ended process returns without notifying again.
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(ProcessTest, DestroyingTheObjectStopsWatchingAndNoNotificationComes) {
    Set("BS_HELPER_MODE", "wait");
    const std::string flag = (Root() / "go").string();
    std::atomic<int> calls = 0;
    auto process = Process::Start({PLATFORM_HELPER, "\"" + flag + "\"", ""}, [&] { ++calls; });
    EXPECT_FALSE(process->HasExited());
    // While the child runs there is no exit code, and -1 stands in its place.
    EXPECT_EQ(process->ExitCode(), -1);
    const int pid = process->Id();
    process.reset();  // returns while the child still runs
    // Only now can the child end. Writing the flag before the reset would let a notification
    // arrive legitimately.
    std::ofstream(flag).put('x');
    WaitForStoppedChild(pid);
    EXPECT_EQ(calls.load(), 0);
}

// The stop and the watcher's own end may meet in any order: destruction returns every time (a
// hang here ends the program at its time limit).
TEST_F(ProcessTest, DestroyingTheObjectReturnsWhateverTheWatcherIsDoing) {
    Set("BS_HELPER_MODE", "wait");
    for (int round = 0; round < 100; ++round) {
        // Each round needs a flag of its own, because one left from an earlier round would let the
        // next child end at once.
        const std::string flag = (Root() / ("go" + std::to_string(round))).string();
        auto process = Process::Start({PLATFORM_HELPER, "\"" + flag + "\"", ""});
        const int pid = process->Id();
        process.reset();
        std::ofstream(flag).put('x');
        WaitForStoppedChild(pid);
    }
}

TEST_F(ProcessTest, DestroyingTheObjectWaitsForARunningNotification) {
    Set("BS_HELPER_MODE", "exit");
    std::promise<void> entered;
    std::atomic<bool> finished = false;
    // The callback uses local variables by reference, so destroying the object has to wait for it;
    // otherwise it could write to them after the test has returned.
    auto process = Process::Start({PLATFORM_HELPER, "0", ""}, [&] {
        entered.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    // Makes sure that the callback is already running when the object is destroyed, so the reset
    // meets the 100 ms sleep and not a notification yet to start.
    entered.get_future().wait();
    process.reset();
    EXPECT_TRUE(finished.load());
}

#ifndef _WIN32
// Signal masks and dispositions are inherited across exec on POSIX only.
TEST_F(ProcessTest, ChildStartsWithDefaultSignalsWhateverTheStarterBlocked) {
    Set("BS_HELPER_MODE", "signals");
    sigset_t block, old;
    sigemptyset(&block);
    // A blocked SIGUSR1 and an ignored SIGPIPE would both pass to the child through exec, unless
    // starting it resets them.
    sigaddset(&block, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &old), 0);
    const auto oldPipe = signal(SIGPIPE, SIG_IGN);
    // The code is kept and checked only after both signal settings are restored, so that later
    // tests run with the usual ones.
    const int code = test::RunHelper("");
    signal(SIGPIPE, oldPipe);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(code, 0);
}
#endif

TEST_F(ProcessTest, StartFailuresAreReported) {
    EXPECT_THROW(Process::Start({(Root() / "missing").string(), "", ""}), NotFoundError);

    const fs::path plain = Root() / "plain.txt";
    std::ofstream(plain) << "not a program";
#ifdef _WIN32
    EXPECT_THROW(Process::Start({plain.string(), "", ""}), Error); // not a valid program
#else
    // Without any execute bit the system refuses to run the file, even for root, so this test also
    // works in a privileged run.
    chmod(plain.c_str(), 0644);
    EXPECT_THROW(Process::Start({plain.string(), "", ""}), AccessDeniedError);
#endif

    // The program exists here; it is the missing working folder that must be reported as not
    // found.
    EXPECT_THROW(Process::Start({PLATFORM_HELPER, "", (Root() / "no-folder").string()}),
                 NotFoundError);
}

TEST(CurrentProcess, IdAndNameAreThoseOfThisProgram) {
    EXPECT_EQ(CurrentProcessId(), bs::test::ProcessId());
    // The name comes without the ".exe" that the program file has on Windows.
    EXPECT_EQ(CurrentProcessName(), "platform_tests");
}

} // namespace
} // namespace bs::platform
