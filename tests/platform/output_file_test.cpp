// A file written and put in place: whole or not at all, and a writer that gives up never takes
// away what another writer of the same target has put there.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/output_file.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;
using bs::test::ReadBytes;
using bs::test::WriteBytes;

// A view of the text's bytes, not a copy. A temporary string passed here lives until the end of
// the full statement, which is long enough for a Write call but not for keeping the span.
std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

class OutputFileTest : public bs::test::ScratchTest {
protected:
    void SetUp() override { fs::create_directories(Folder()); }
    fs::path Folder() const { return Root() / "out"; }
    fs::path Target() const { return Folder() / "target.bin"; }

    // The names in the target's folder: no temporary file may stay behind.
    std::size_t NamesInFolder() const {
        // Counts every entry, so a leftover temporary file shows as one name more than expected.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()));
    }
    // A complete write in one step: the size is announced, the content written, and the file put
    // in place with the given modification time.
    void Write(const std::string& content, std::int64_t seconds) {
        OutputFile file(Target(), content.size());
        file.Write(Bytes(content));
        file.Commit(seconds, 0);
    }
};

TEST_F(OutputFileTest, ACommittedFileLandsWholeWithItsTime) {
    // Runs once with no target and once over a file holding "old", since creating and replacing
    // may take different paths.
    for (const std::optional<std::string>& before : {std::optional<std::string>(), std::optional<std::string>("old")}) {
        SCOPED_TRACE(before ? "over a file" : "where nothing stood");
        // Removing a missing file is no error, so this serves the first round as well and clears
        // the first round's result for the second.
        fs::remove(Target());
        if (before) WriteBytes(Target(), *before);
        Write(std::string(300000, 'n'), 1234567890);
        EXPECT_EQ(ReadBytes(Target()), std::string(300000, 'n'));
        EXPECT_EQ(bs::test::WriteTimeSeconds(Target()), 1234567890);
        EXPECT_EQ(NamesInFolder(), 1u);
    }
}

TEST_F(OutputFileTest, AFileNotCommittedLeavesTheTargetAsItWas) {
    for (const std::optional<std::string>& before : {std::optional<std::string>(), std::optional<std::string>("old")}) {
        SCOPED_TRACE(before ? "over a file" : "where nothing stood");
        fs::remove(Target());
        if (before) WriteBytes(Target(), *before);
        {
            // Ten bytes are announced, seven written and Commit is never called, so the end of the
            // block must discard them.
            OutputFile file(Target(), 10);
            file.Write(Bytes("partial"));
        }
        EXPECT_EQ(fs::exists(Target()), before.has_value());
        if (before) {
            EXPECT_EQ(ReadBytes(Target()), *before);
        }
        // Only the old file may be left, or nothing at all where none stood.
        EXPECT_EQ(NamesInFolder(), before ? 1u : 0u);
    }
}

TEST_F(OutputFileTest, AWriterThatGivesUpKeepsWhatAnotherPutThere) {
    {
        // This writer starts while there is no target. When it gives up, it must not take the file
        // now standing there for its own and delete it.
        OutputFile first(Target(), 5); // where nothing stood
        first.Write(Bytes("first"));
        Write("second, committed while the first is open", 1000000000);
    } // the first gives up
    EXPECT_EQ(ReadBytes(Target()), "second, committed while the first is open");
    EXPECT_EQ(NamesInFolder(), 1u);
}

TEST_F(OutputFileTest, WritersThatBothCommitLeaveOneWholeContent) {
    {
        OutputFile first(Target(), 5);
        first.Write(Bytes("first"));
        Write("second", 1000000000);
        first.Commit(1000000000, 0);
    }
    const std::string content = ReadBytes(Target());
    // Which writer wins is left open; what counts is that the result is one content or the other,
    // never a mixture or a missing file.
    EXPECT_TRUE(content == "first" || content == "second") << content;
    EXPECT_EQ(NamesInFolder(), 1u);
}

} // namespace
} // namespace bs::platform
