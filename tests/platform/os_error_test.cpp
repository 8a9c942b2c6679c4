/*
 * Checks how an operating system error, together with the action and the path, becomes an
 * exception of a certain kind with a certain text. Cases decided by the code alone use a fixed
 * path that need not exist. The missing-file cases use real folders, because the text depends on
 * the role of the path and on whether its parent exists.
 */
#include "platform/os_error.hpp"

#include <gmock/gmock.h>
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

using ::testing::ThrowsMessage;

TEST(OsError, ErrorCodesMapToTheirKinds) {
    const fs::path path = "/cache/x";
    const auto code = [](std::errc e) { return std::make_error_code(e); };
    EXPECT_THAT([&] { ThrowOsError(code(std::errc::not_a_directory), "Open", path); },
                ThrowsMessage<NotFoundError>("Could not find a part of the path '/cache/x'."));
    // Three different codes lead to one kind and one text; a caller cannot tell a read-only file
    // system from missing permission.
    for (const std::errc refused : {std::errc::permission_denied, std::errc::operation_not_permitted,
                                    std::errc::read_only_file_system}) {
        EXPECT_THAT([&] { ThrowOsError(code(refused), "Open", path); },
                    ThrowsMessage<AccessDeniedError>("Access to the path '/cache/x' is denied."));
    }
    EXPECT_THAT([&] { ThrowOsError(code(std::errc::file_exists), "Create", path, PathRole::File); },
                ThrowsMessage<IoError>("The file '/cache/x' already exists."));
    // A code without a text of its own falls back to action, path and the system's message. That
    // message differs between platforms, so it is fetched here instead of being written out.
    const std::string noSpace = std::make_error_code(std::errc::no_space_on_device).message();
    EXPECT_THAT([&] { ThrowOsError(code(std::errc::no_space_on_device), "Write", path); },
                ThrowsMessage<IoError>("Write '/cache/x' failed: " + noSpace + "."));
}

class OsErrorFiles : public bs::test::ScratchTest {};

TEST_F(OsErrorFiles, MissingFileOrFolderIsNamedAsSuch) {
    const fs::path folder = Root() / "tmp";
    const fs::path inFolder = folder / "missing.bin";
    const fs::path belowMissing = folder / "gone" / "missing.bin";
    const auto missing = std::make_error_code(std::errc::no_such_file_or_directory);
    // The folder tmp exists, so only the file is missing and the message names the file.
    EXPECT_THAT([&] { ThrowOsError(missing, "Open", inFolder, PathRole::File); },
                ThrowsMessage<NotFoundError>("Could not find file '" + Utf8FromPath(inFolder) + "'."));
    // Here the parent "gone" is missing as well, so the same code and role give the message about
    // a part of the path.
    EXPECT_THAT([&] { ThrowOsError(missing, "Open", belowMissing, PathRole::File); },
                ThrowsMessage<NotFoundError>("Could not find a part of the path '" + Utf8FromPath(belowMissing) +
                                             "'."));
    // Without the File role the path is not called a file, even though its parent exists.
    EXPECT_THAT([&] { ThrowOsError(missing, "List", inFolder); },
                ThrowsMessage<NotFoundError>("Could not find a part of the path '" + Utf8FromPath(inFolder) + "'."));
}

TEST_F(OsErrorFiles, LastErrorOfAFailedCallIsThrown) {
    const fs::path missing = Root() / "tmp" / "missing.bin";
    // The failed open leaves the last error set for ThrowLastOsError to read, so no call that
    // might overwrite it belongs between the two.
    std::FILE* file = std::fopen(Utf8FromPath(missing).c_str(), "rb");
    ASSERT_EQ(file, nullptr);
    EXPECT_THAT([&] { ThrowLastOsError("Open", missing, PathRole::File); },
                ThrowsMessage<NotFoundError>("Could not find file '" + Utf8FromPath(missing) + "'."));
}

} // namespace
} // namespace bs::platform
