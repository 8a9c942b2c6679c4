#include "name_gate.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/paths.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

// Two absolute, normalized paths that name the same file by the system's rule for names.
bool SamePath(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const fs::path& x, const fs::path& y) { return platform::SameName(x, y); });
}

struct Use {
    fs::path Path;
    NameHold::Use Kind;
};

// The names in use by this process. The holds of the whole process meet here, since the files
// they guard are shared by the whole process; only a few are held at any time (two per running
// update at most), so a list is searched.
class Gate final {
public:
    void Enter(const fs::path& path, NameHold::Use kind) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return std::none_of(uses_.begin(), uses_.end(), [&](const Use& use) {
                return (kind == NameHold::Use::Replace || use.Kind == NameHold::Use::Replace) &&
                       SamePath(use.Path, path);
            });
        });
        uses_.push_back({path, kind});
    }
    void Leave(const fs::path& path, NameHold::Use kind) {
        {
            std::lock_guard lock(mutex_);
            const auto it = std::find_if(uses_.begin(), uses_.end(),
                                         [&](const Use& use) { return use.Kind == kind && use.Path == path; });
            uses_.erase(it);
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Use> uses_;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

} // namespace

NameHold::NameHold(fs::path path, Use use) : path_(std::move(path)), use_(use) { TheGate().Enter(path_, use_); }

NameHold::~NameHold() { TheGate().Leave(path_, use_); }

} // namespace bs::package
