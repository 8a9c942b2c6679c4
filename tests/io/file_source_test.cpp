// The file source: contents, the error of each kind of failed open or read (path in UTF-8), and
// stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "io/file_source.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "test_sources.hpp"

namespace bs::io {
namespace {

namespace fs = std::filesystem;

using ::testing::ThrowsMessage;

// Opening `path` as a file source, as a call for the exception matchers.
auto Opening(const fs::path& path) {
    return [path] { FileSource source(path); };
}

class FileSourceTest : public bs::test::ScratchTest {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) const {
        bs::test::WriteBytes(Root() / name, bytes);
        return Root() / name;
    }
    static std::string Utf8(const fs::path& path) {
        const std::u8string text = path.u8string();
        return {text.begin(), text.end()};
    }
};

TEST_F(FileSourceTest, ReadsTheWholeFile) {
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 >> 4);
    FileSource source(Write("f.bin", bytes));
    EXPECT_EQ(test::ReadAll(source, 65536 + 3), bytes);
    std::byte one[1];
    EXPECT_EQ(source.Read(one), 0u);
}

TEST_F(FileSourceTest, EachOpenFailureHasItsText) {
    const fs::path missing = Root() / u8"fehlt-\u00e4.bin";
    EXPECT_THAT(Opening(missing), ThrowsMessage<NotFoundError>("Could not find file '" + Utf8(missing) + "'."));
    const fs::path noFolder = Root() / "no-folder" / "f.bin";
    EXPECT_THAT(Opening(noFolder),
                ThrowsMessage<NotFoundError>("Could not find a part of the path '" + Utf8(noFolder) + "'."));
    const fs::path throughFile = Write("plain", "x") / "f.bin";
    EXPECT_THAT(Opening(throughFile),
                ThrowsMessage<NotFoundError>("Could not find a part of the path '" + Utf8(throughFile) + "'."));
    EXPECT_THAT(Opening(Root()),
                ThrowsMessage<AccessDeniedError>("Access to the path '" + Utf8(Root()) + "' is denied."));
}

// A read the system refuses fails with the system's reason and the file's path. Linux: the memory
// of the reading process as a file, whose first page is never mapped, so reading it fails.
TEST_F(FileSourceTest, AFailedReadHasItsText) {
    const fs::path unreadable = "/proc/self/mem";
    std::error_code error;
    if (!fs::is_regular_file(unreadable, error)) GTEST_SKIP() << "no /proc/self/mem here, a file whose reads fail";
    FileSource source(unreadable);
    std::byte bytes[16];
    const std::string failed = "Read '" + Utf8(unreadable) + "' failed: ";
    if (bs::test::RunsUnderWine()) {
        // Wine reads the host's file and reports its EIO as a Windows error, in the system's words.
        EXPECT_THAT([&] { source.Read(bytes); }, ThrowsMessage<IoError>(::testing::StartsWith(failed)));
        return;
    }
    EXPECT_THAT([&] { source.Read(bytes); },
                ThrowsMessage<IoError>(failed + std::make_error_code(std::errc::io_error).message() + "."));
}

TEST_F(FileSourceTest, ARequestedStopEndsTheNextRead) {
    std::stop_source stop;
    FileSource source(Write("f.bin", "abc"), stop.get_token());
    std::byte one[1];
    EXPECT_EQ(source.Read(one), 1u);
    stop.request_stop();
    EXPECT_THROW(source.Read(one), CancelledError);
}

} // namespace
} // namespace bs::io
