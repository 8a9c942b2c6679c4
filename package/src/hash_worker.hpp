#pragma once
// One thread that hashes files for the update while the caller hashes the entry in memory, so
// the two digests of an entry are computed at the same time without a thread per entry.
// Owned and used by one caller thread; destruction joins the worker.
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
    std::future<Digest> Start(const std::filesystem::path& file, std::stop_token token);

private:
    void Run(std::stop_token own);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<std::packaged_task<Digest()>> task_;
    std::jthread thread_;
};

} // namespace bs::package
