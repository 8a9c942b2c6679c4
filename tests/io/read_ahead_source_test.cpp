// The read-ahead stage: the bytes of the source below in order, its error after the bytes read
// before it, a stop, and a destruction while the thread waits.
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "io/read_ahead_source.hpp"
#include "test_sources.hpp"

namespace bs::io {
namespace {

using test::ReadAll;
using test::ScriptedSource;

std::string Bytes(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 >> 2);
    return text;
}

TEST(ReadAheadSource, HandsOverTheBytesInOrder) {
    // Blocks larger and smaller than the inner source's reads, with one of them ahead at most.
    for (const ReadAheadDepth depth : {ReadAheadDepth{}, ReadAheadDepth{256u << 10, 2}, ReadAheadDepth{1000, 1}}) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5} << 20}) {
            ReadAheadSource source(std::make_unique<ScriptedSource>(Bytes(size), 40000), {}, depth);
            EXPECT_EQ(ReadAll(source, 12345), Bytes(size)) << size << " in blocks of " << depth.BlockSize;
            std::byte one[1];
            EXPECT_EQ(source.Read(one), 0u);
        }
    }
}

TEST(ReadAheadSource, LendsItsBlocksMixedWithCopiedReads) {
    for (const ReadAheadDepth depth : {ReadAheadDepth{}, ReadAheadDepth{1000, 1}}) {
        const std::string bytes = Bytes(3 << 20);
        ReadAheadSource source(std::make_unique<ScriptedSource>(bytes, 40000), {}, depth);
        std::string got;
        std::byte scratch[10];
        for (int i = 0;; ++i) {
            if (i % 3 == 0) {
                const std::size_t n = source.Read(scratch); // a part of a block, then the rest lent
                got.append(reinterpret_cast<const char*>(scratch), n);
                if (n == 0) break;
                continue;
            }
            const std::span<const std::byte> lent = source.ReadSome(scratch);
            if (lent.empty()) break;
            EXPECT_NE(lent.data(), scratch) << "lent from the block, not copied";
            got.append(reinterpret_cast<const char*>(lent.data()), lent.size());
        }
        EXPECT_EQ(got, bytes) << "blocks of " << depth.BlockSize;
        EXPECT_TRUE(source.ReadSome(scratch).empty());
    }
}

TEST(ReadAheadSource, AnErrorComesAfterTheBytesReadBeforeIt) {
    const std::string bytes = Bytes(3 << 20);
    ReadAheadSource source(
        std::make_unique<ScriptedSource>(bytes, 70000, std::make_exception_ptr(InvalidDataError("damaged"))), {});
    std::string got;
    std::string buffer(100000, '\0');
    try {
        for (;;) got.append(buffer, 0, source.Read(std::as_writable_bytes(std::span(buffer))));
    } catch (const InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "damaged");
    }
    EXPECT_EQ(got, bytes);
    EXPECT_THROW(source.Read(std::as_writable_bytes(std::span(buffer))), InvalidDataError) << "the error stays";
}

TEST(ReadAheadSource, AStopBecomesCancelled) {
    std::stop_source stop;
    stop.request_stop();
    ReadAheadSource source(std::make_unique<ScriptedSource>(Bytes(1000), 100), stop.get_token());
    EXPECT_THROW(ReadAll(source), CancelledError);
}

TEST(ReadAheadSource, DestructionWhileTheThreadWaitsForRoomJoinsIt) {
    auto source = std::make_unique<ReadAheadSource>(std::make_unique<ScriptedSource>(Bytes(64 << 20), 1 << 20),
                                                    std::stop_token{});
    std::byte one[1];
    ASSERT_EQ(source->Read(one), 1u);
    source.reset(); // the thread is blocked on a full queue; the destructor must still return
}

} // namespace
} // namespace bs::io
