#pragma once
// One thread that hashes files for the update while the caller hashes the entry in memory, so
// the two digests of an entry are computed at the same time without a thread per entry.
// Owned and used by one caller thread; destruction stops the worker and joins it.
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "package/package_reader.hpp"

namespace bs::package {

class HashWorker final {
public:
    HashWorker();
    ~HashWorker();
    HashWorker(const HashWorker&) = delete;
    HashWorker& operator=(const HashWorker&) = delete;

    // Starts hashing `file`; the future holds its digest or the error of reading it.
    std::future<io::Blake3Digest> Start(const std::filesystem::path& file, std::stop_token token);

private:
    void Run();

    // The worker waits on a plain condition variable for a task or the stop flag, both guarded
    // by the mutex. A wait interrupted through the thread's stop token is avoided on purpose: on
    // targets without futexes the standard library ends it through a semaphore whose wake-up can
    // be lost, which left the worker asleep and its owner joining it forever.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::packaged_task<io::Blake3Digest()>> task_;
    bool stopping_ = false;
    std::jthread thread_; // last: joined before the members it uses go
};

} // namespace bs::package
