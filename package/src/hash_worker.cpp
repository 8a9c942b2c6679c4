/*
 * Runs hashing tasks one at a time on a single long-lived thread, handing each from Start to Run
 * through a one-place slot guarded by the mutex.
 */
#include "hash_worker.hpp"

#include "name_gate.hpp"

namespace bs::package {

HashWorker::HashWorker() : thread_([this] { Run(); }) {}

HashWorker::~HashWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // thread_ joins as it is destroyed, before the mutex and the condition variable.
}

std::future<io::Blake3Digest> HashWorker::Start(const std::filesystem::path& file, std::stop_token token) {
    // The name is held on the worker thread for as long as the hashing lasts; an exception ends up
    // in the future.
    std::packaged_task<io::Blake3Digest()> task([file, token] {
        const NameHold hold(file, NameHold::Use::Read);
        return PackageReader::CalcHashAsync(file, token);
    });
    std::future<io::Blake3Digest> result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        // The slot holds one task: starting another before the worker has taken this one would
        // discard it and break its future's promise.
        task_ = std::move(task);
    }
    wake_.notify_one();
    return result;
}

void HashWorker::Run() {
    for (;;) {
        std::packaged_task<io::Blake3Digest()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || task_.has_value(); });
            if (stopping_) {
                return;
            }
            // Moved out under the lock, so the hashing itself runs without it.
            task = std::move(*task_);
            task_.reset();
        }
        task();
    }
}

} // namespace bs::package
