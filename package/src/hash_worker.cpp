#include "hash_worker.hpp"

#include <blake3.h>
#include <blake3_ready.hpp>

namespace bs::package {

HashWorker::HashWorker() : thread_([this](std::stop_token own) { Run(own); }) { Blake3DetectFeaturesOnce(); }

HashWorker::~HashWorker() {
    thread_.request_stop();
    wake_.notify_all();
}

std::future<Digest> HashWorker::Start(const std::filesystem::path& file, std::stop_token token) {
    std::packaged_task<Digest()> task([file, token] { return PackageReader::CalcHashAsync(file, token); });
    std::future<Digest> result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        task_ = std::move(task);
    }
    wake_.notify_one();
    return result;
}

void HashWorker::Run(std::stop_token own) {
    for (;;) {
        std::packaged_task<Digest()> task;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, own, [&] { return task_.has_value(); })) {
                return;
            }
            task = std::move(*task_);
            task_.reset();
        }
        task();
    }
}

} // namespace bs::package
