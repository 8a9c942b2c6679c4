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

TEST(CalcHash, TextIsLowercaseHex) {
    TempDir dir;
    WriteFile(dir / "f", "hello");
    const std::string text = PellmoorUtilities::CalcHash(dir / "f");
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CalcHash, ManyChunksEqualOneReference) {
    TempDir dir;
    // Inputs read in more than one piece, against values of independent implementations: the
    // known-answer file, and b3sum for five pieces and a tail.
    for (const auto& v : test::Vectors()["blake3"]["vectors"]) {
        const std::size_t length = v["length"];
        if (length <= 131072) continue;
        WriteFile(dir / "f", Pattern(length));
        EXPECT_EQ(PellmoorUtilities::CalcHash(dir / "f"), v["hash"].get<std::string>()) << length;
    }
    WriteFile(dir / "five", Pattern(5 * 131072 + 7));
    EXPECT_EQ(PellmoorUtilities::CalcHash(dir / "five"),
              "aafb038ae5453736d0741f83326a70e0132687cc29de2746641abe4b0defcbdd");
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
