#include "platform/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "scratch_environment.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

// Runs `call`, expecting it to throw an error of type E, and returns its text.
template <class E, class F> std::string MessageOf(F call) {
    try {
        call();
    } catch (const E& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("wrong kind: ") + error.what();
    }
    return "nothing thrown";
}

TEST(OsError, ErrorCodesMapToTheirKinds) {
    const fs::path path = "/cache/x";
    const auto code = [](std::errc e) { return std::make_error_code(e); };
    EXPECT_EQ(MessageOf<NotFoundError>([&] { ThrowOsError(code(std::errc::not_a_directory), "Open", path); }),
              "Could not find a part of the path '/cache/x'.");
    for (const std::errc refused : {std::errc::permission_denied, std::errc::operation_not_permitted,
                                    std::errc::read_only_file_system}) {
        EXPECT_EQ(MessageOf<AccessDeniedError>([&] { ThrowOsError(code(refused), "Open", path); }),
                  "Access to the path '/cache/x' is denied.");
    }
    EXPECT_EQ(MessageOf<IoError>([&] { ThrowOsError(code(std::errc::file_exists), "Create", path, PathRole::File); }),
              "The file '/cache/x' already exists.");
    const std::string noSpace = std::make_error_code(std::errc::no_space_on_device).message();
    EXPECT_EQ(MessageOf<IoError>([&] { ThrowOsError(code(std::errc::no_space_on_device), "Write", path); }),
              "Write '/cache/x' failed: " + noSpace + ".");
}

class OsErrorFiles : public bs::test::ScratchTest {};

TEST_F(OsErrorFiles, MissingFileOrFolderIsNamedAsSuch) {
    const fs::path folder = Root() / "tmp";
    const fs::path inFolder = folder / "missing.bin";
    const fs::path belowMissing = folder / "gone" / "missing.bin";
    const auto missing = std::make_error_code(std::errc::no_such_file_or_directory);
    EXPECT_EQ(MessageOf<NotFoundError>([&] { ThrowOsError(missing, "Open", inFolder, PathRole::File); }),
              "Could not find file '" + Utf8FromPath(inFolder) + "'.");
    EXPECT_EQ(MessageOf<NotFoundError>([&] { ThrowOsError(missing, "Open", belowMissing, PathRole::File); }),
              "Could not find a part of the path '" + Utf8FromPath(belowMissing) + "'.");
    EXPECT_EQ(MessageOf<NotFoundError>([&] { ThrowOsError(missing, "List", inFolder); }),
              "Could not find a part of the path '" + Utf8FromPath(inFolder) + "'.");
}

TEST_F(OsErrorFiles, LastErrorOfAFailedCallIsThrown) {
    const fs::path missing = Root() / "tmp" / "missing.bin";
    std::FILE* file = std::fopen(Utf8FromPath(missing).c_str(), "rb");
    ASSERT_EQ(file, nullptr);
    EXPECT_EQ(MessageOf<NotFoundError>([&] { ThrowLastOsError("Open", missing, PathRole::File); }),
              "Could not find file '" + Utf8FromPath(missing) + "'.");
}

} // namespace
} // namespace bs::platform
