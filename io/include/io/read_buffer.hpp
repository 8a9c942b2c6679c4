#pragma once
// A 128 KiB page-aligned read buffer, lent for one file from a process-wide pool and given back
// when the lease ends, so that hashing many small files allocates nothing per file. The bytes
// are never zero-filled. Leases may be taken and returned on any thread at once.
//
// A pool rather than one buffer per thread: MinGW's runtime frees a thread's thread-local storage
// before it runs that thread's thread_local destructors, so a thread_local buffer that frees
// itself crashes the exit of every hashing thread on Windows.
#include <cstddef>
#include <span>

namespace bs::io {

class PooledReadBuffer final {
public:
    static constexpr std::size_t kSize = 131072;

    PooledReadBuffer();   // a free buffer of the pool, or a new one
    ~PooledReadBuffer();  // back to the pool (the pool keeps a bounded number)
    PooledReadBuffer(const PooledReadBuffer&) = delete;
    PooledReadBuffer& operator=(const PooledReadBuffer&) = delete;

    std::span<std::byte> Bytes() const { return {bytes_, kSize}; }

private:
    std::byte* bytes_;
};

} // namespace bs::io
