#include "package/tar_reader.hpp"

#include <thread>

#include "archive_input.hpp"
#include "common/errors.hpp"
#include "entry_queue.hpp"
#include "thread_locale.hpp"

namespace bs::package {
namespace {

constexpr std::size_t QueueItems = 24;
constexpr std::size_t ChunkSize = 256 * 1024;

} // namespace

const char* TarEntryKindName(TarEntryKind kind) noexcept {
    switch (kind) {
    case TarEntryKind::RegularFile: return "RegularFile";
    case TarEntryKind::Directory: return "Directory";
    case TarEntryKind::HardLink: return "HardLink";
    case TarEntryKind::SymbolicLink: return "SymbolicLink";
    case TarEntryKind::BlockDevice: return "BlockDevice";
    case TarEntryKind::CharacterDevice: return "CharacterDevice";
    case TarEntryKind::Fifo: return "Fifo";
    case TarEntryKind::Other: break;
    }
    return "Unknown";
}

class TarReader::Impl final {
public:
    Impl(std::unique_ptr<ByteSource> source, std::stop_token token)
        : source_(std::move(source)), queue_(QueueItems),
          thread_([this, token](std::stop_token own) { Decode(token, own); }) {}

    ~Impl() {
        queue_.Close();
        thread_.request_stop();
        thread_.join();
    }

    std::optional<TarEntryHeader> NextEntry() {
        ReleaseChunk();
        for (;;) {
            EntryItem& front = queue_.Front();
            switch (front.Kind) {
            case EntryItem::Type::Data:
                queue_.GiveBuffer(queue_.PopFront().Data);
                continue;
            case EntryItem::Type::Header:
                return queue_.PopFront().Header;
            case EntryItem::Type::End:
                return std::nullopt; // stays at the front: every later call ends too
            case EntryItem::Type::Error:
                std::rethrow_exception(front.Failure);
            }
        }
    }

    std::span<const std::byte> ReadData() {
        ReleaseChunk();
        EntryItem& front = queue_.Front();
        if (front.Kind == EntryItem::Type::Error) {
            std::rethrow_exception(front.Failure);
        }
        if (front.Kind != EntryItem::Type::Data) {
            return {};
        }
        chunk_ = queue_.PopFront().Data;
        return chunk_;
    }

private:
    void ReleaseChunk() {
        if (!chunk_.empty()) {
            queue_.GiveBuffer(std::move(chunk_));
            chunk_ = {};
        }
    }

    void Decode(const std::stop_token& caller, const std::stop_token& own) {
        auto stopped = [&] { return caller.stop_requested() || own.stop_requested(); };
        EntryItem last;
        last.Kind = EntryItem::Type::End;
        try {
            const Utf8ThreadLocale utf8;
            ArchiveInput input(*source_);
            while (!stopped()) {
                std::optional<TarEntryHeader> header = input.Next();
                if (!header) {
                    break;
                }
                const bool hasData = header->Kind == TarEntryKind::RegularFile && header->Size > 0;
                if (!queue_.Push({EntryItem::Type::Header, std::move(*header), {}, nullptr})) {
                    return;
                }
                while (hasData && !stopped()) {
                    std::vector<std::byte> buffer = queue_.TakeBuffer(ChunkSize);
                    const std::size_t n = input.ReadData(buffer);
                    if (n == 0) {
                        queue_.GiveBuffer(std::move(buffer));
                        break;
                    }
                    buffer.resize(n);
                    if (!queue_.Push({EntryItem::Type::Data, {}, std::move(buffer), nullptr})) {
                        return;
                    }
                }
            }
            if (stopped()) {
                throw CancelledError();
            }
        } catch (...) {
            last.Kind = EntryItem::Type::Error;
            last.Failure = std::current_exception();
        }
        queue_.Push(std::move(last));
    }

    std::unique_ptr<ByteSource> source_;
    EntryQueue queue_;
    std::vector<std::byte> chunk_;
    std::jthread thread_;
};

TarReader::TarReader(std::unique_ptr<ByteSource> source, std::stop_token token)
    : impl_(std::make_unique<Impl>(std::move(source), std::move(token))) {}

TarReader::~TarReader() = default;

std::optional<TarEntryHeader> TarReader::NextEntry() { return impl_->NextEntry(); }

std::span<const std::byte> TarReader::ReadData() { return impl_->ReadData(); }

} // namespace bs::package
