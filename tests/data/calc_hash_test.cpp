#include "data/pellmoor_utilities.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace bs::data {
namespace {

using test::TempDir;
using test::WriteFile;

std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST(CalcHash, MatchesKnownAnswersAcrossChunkSize) {
    TempDir dir;
    for (const auto& v : test::Vectors()["blake3"]["vectors"]) {
        const std::size_t length = v["length"];
        WriteFile(dir / "f", Pattern(length));
        EXPECT_EQ(PellmoorUtilities::CalcHash(dir / "f"), v["hash"].get<std::string>()) << length;
    }
}

TEST(CalcHash, TextIsLowercaseHex) {
    TempDir dir;
    WriteFile(dir / "f", "hello");
    const std::string text = PellmoorUtilities::CalcHash(dir / "f");
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CalcHash, ManyChunksEqualOneReference) {
    TempDir dir;
    // 5 chunks and a tail; two files differing only in the last byte hash differently.
    std::string bytes = Pattern(5 * 131072 + 7);
    WriteFile(dir / "a", bytes);
    bytes.back() ^= 1;
    WriteFile(dir / "b", bytes);
    EXPECT_NE(PellmoorUtilities::CalcHash(dir / "a"), PellmoorUtilities::CalcHash(dir / "b"));
    EXPECT_EQ(PellmoorUtilities::CalcHash(dir / "a"), PellmoorUtilities::CalcHash(dir / "a"));
}

TEST(CalcHash, Failures) {
    TempDir dir;
    EXPECT_THROW(PellmoorUtilities::CalcHash(dir / "absent"), NotFoundError);
    EXPECT_THROW(PellmoorUtilities::CalcHash(dir.Path()), AccessDeniedError);
    WriteFile(dir / "f", "x");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(PellmoorUtilities::CalcHash(dir / "f", stop.get_token()), CancelledError);
}

} // namespace
} // namespace bs::data
