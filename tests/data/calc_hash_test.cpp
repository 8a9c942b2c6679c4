#include "data/pellmoor_utilities.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace bs::data {
namespace {

using bs::test::WriteBytes;

class CalcHash : public bs::test::ScratchTest {};

std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST_F(CalcHash, TextIsLowercaseHex) {
    WriteBytes(Root() / "f", "hello");
    const std::string text = PellmoorUtilities::CalcHash(Root() / "f");
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(CalcHash, ManyChunksEqualOneReference) {
    // Inputs read in more than one piece, against values of independent implementations: the
    // known-answer file, and b3sum for five pieces and a tail.
    for (const auto& v : test::Vectors()["blake3"]["vectors"]) {
        const std::size_t length = v["length"];
        if (length <= 131072) continue;
        WriteBytes(Root() / "f", Pattern(length));
        EXPECT_EQ(PellmoorUtilities::CalcHash(Root() / "f"), v["hash"].get<std::string>()) << length;
    }
    WriteBytes(Root() / "five", Pattern(5 * 131072 + 7));
    EXPECT_EQ(PellmoorUtilities::CalcHash(Root() / "five"),
              "aafb038ae5453736d0741f83326a70e0132687cc29de2746641abe4b0defcbdd");
}

TEST_F(CalcHash, Failures) {
    EXPECT_THROW(PellmoorUtilities::CalcHash(Root() / "absent"), NotFoundError);
    EXPECT_THROW(PellmoorUtilities::CalcHash(Root()), AccessDeniedError);
    WriteBytes(Root() / "f", "x");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(PellmoorUtilities::CalcHash(Root() / "f", stop.get_token()), CancelledError);
}

// Hashing runs on short-lived threads (one verification loop after another): every thread that
// hashed must end cleanly. A per-thread read buffer freed at thread exit crashed that exit on
// Windows, where the runtime releases thread-local storage before thread_local destructors run.
TEST_F(CalcHash, ThreadsThatHashedEndCleanly) {
    const auto file = Root() / "f";
    WriteBytes(file, Pattern(3 * 131072 + 5));
    const std::string expected = PellmoorUtilities::CalcHash(file);
    for (int round = 0; round < 8; ++round) {
        std::vector<std::string> results(4);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&, i] { results[i] = PellmoorUtilities::CalcHash(file); });
        for (auto& thread : threads) thread.join();
        for (const auto& result : results) EXPECT_EQ(result, expected);
    }
}

} // namespace
} // namespace bs::data
