#pragma once
// The hand-over between the decoding thread and the consumer of a TarReader: a bounded FIFO of
// headers, data chunks, the end and errors. Data buffers are recycled through a small free list.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "package/tar_reader.hpp"

namespace bs::package {

struct EntryItem {
    enum class Type { Header, Data, End, Error };
    Type Kind = Type::End;
    TarEntryHeader Header;
    std::vector<std::byte> Data;
    std::exception_ptr Failure;
};

class EntryQueue final {
public:
    explicit EntryQueue(std::size_t capacity) : capacity_(capacity) {}

    // Producer side. Push blocks while the queue is full; false once the consumer has closed it.
    bool Push(EntryItem item);
    std::vector<std::byte> TakeBuffer(std::size_t size);

    // Consumer side. Front blocks until an item is there; Pop removes it.
    EntryItem& Front();
    EntryItem PopFront();
    void GiveBuffer(std::vector<std::byte> buffer);
    void Close();

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<EntryItem> items_;
    std::vector<std::vector<std::byte>> free_;
    std::size_t capacity_;
    bool closed_ = false;
};

} // namespace bs::package
