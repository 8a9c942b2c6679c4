// The Brotli source: its two errors, what it does after the stream's end, and the order of bytes
// and errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "io/brotli_source.hpp"
#include "test_sources.hpp"
#include "tools/package_writer.hpp"

namespace bs::io {
namespace {

using test::ReadAll;
using test::ScriptedSource;

std::string Text(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";
    return text;
}

std::unique_ptr<BrotliSource> Over(std::string bytes, AfterBrotliStream after, std::exception_ptr tail = nullptr,
                                   ScriptedSource** below = nullptr) {
    auto source = std::make_unique<ScriptedSource>(std::move(bytes), 997, std::move(tail));
    // Taken before the move below empties the pointer. The returned source owns the
    // ScriptedSource, so *below is valid only while that source lives.
    if (below != nullptr) *below = source.get();
    return std::make_unique<BrotliSource>(std::move(source), after);
}

using ::testing::ThrowsMessage;

// Reading `source` to its end, as a call for the exception matchers.
auto ReadingAll(ByteSource& source) {
    // Holds a reference, so the source must outlive the call. A temporary inside EXPECT_THAT does,
    // as it lives until the whole check has been evaluated.
    return [&source] { ReadAll(source); };
}

TEST(BrotliSource, DecodesTheStreamInAnyReadSize) {
    const std::string text = Text(20000);
    // The text has at most 12 bytes a line, 240000 in all, so a read of 1 << 20 has room for the
    // whole output.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20}) {
        auto source = Over(tools::BrotliCompress(text), AfterBrotliStream::Ignore);
        EXPECT_EQ(ReadAll(*source, chunk), text) << chunk;
    }
}

TEST(BrotliSource, DamagedAndCutStreamsHaveTheirOwnTexts) {
    std::string damaged = tools::BrotliCompress(Text(2000));
    // XOR with a value other than zero changes each of the 30 bytes for certain.
    for (std::size_t i = 10; i < 40; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    const std::string whole = tools::BrotliCompress(Text(2000));
    for (const auto after : {AfterBrotliStream::Ignore, AfterBrotliStream::ReadBelowToItsEnd}) {
        EXPECT_THAT(ReadingAll(*Over(damaged, after)),
                    ThrowsMessage<InvalidDataError>("Decoder ran into invalid data."));
        // Half a stream and no bytes at all are the same case: the input ends before the stream
        // does.
        EXPECT_THAT(ReadingAll(*Over(whole.substr(0, whole.size() / 2), after)),
                    ThrowsMessage<InvalidDataError>("Unable to read beyond the end of the stream."));
        EXPECT_THAT(ReadingAll(*Over("", after)),
                    ThrowsMessage<InvalidDataError>("Unable to read beyond the end of the stream."));
    }
}

TEST(BrotliSource, WhatFollowsTheStreamIsReadOnlyWhenAskedFor) {
    const std::string text = Text(3000);
    const auto tail = std::make_exception_ptr(IoError("after the stream"));
    ScriptedSource* below = nullptr;
    auto ignoring = Over(tools::BrotliCompress(text) + "trailing bytes", AfterBrotliStream::Ignore, tail, &below);
    EXPECT_EQ(ReadAll(*ignoring), text);
    // The error lies behind the trailing bytes. A count of 0 shows that the source below was not
    // read as far as that.
    EXPECT_EQ(below->errorReads, 0);

    // Here the source below is read past the trailing bytes, so its error comes out. Without an
    // error there, as in the next case, those bytes are dropped and the text is unchanged.
    auto draining = Over(tools::BrotliCompress(text) + "trailing bytes", AfterBrotliStream::ReadBelowToItsEnd, tail);
    EXPECT_THROW(ReadAll(*draining), IoError);
    auto clean = Over(tools::BrotliCompress(text) + "trailing bytes", AfterBrotliStream::ReadBelowToItsEnd);
    EXPECT_EQ(ReadAll(*clean), text);
}

TEST(BrotliSource, BytesDecodedBeforeAnErrorComeFirst) {
    const std::string text = Text(3000);
    const std::string compressed = tools::BrotliCompress(text);
    // Without its last 8 bytes the stream is incomplete, so the decoder still needs input when the
    // error arrives.
    auto source = Over(compressed.substr(0, compressed.size() - 8), AfterBrotliStream::Ignore,
                       std::make_exception_ptr(IoError("the disk failed")));
    std::string got;
    std::string buffer(1 << 20, '\0');
    try {
        // Only an exception ends this loop. A Read that throws appends nothing, so got holds just
        // what earlier calls returned.
        for (;;) got.append(buffer, 0, source->Read(std::as_writable_bytes(std::span(buffer))));
    } catch (const IoError&) {
    }
    ASSERT_FALSE(got.empty());
    // How much is decoded before the error is left open; it only has to be a correct beginning of
    // the text.
    EXPECT_EQ(got, text.substr(0, got.size()));
}

} // namespace
} // namespace bs::io
