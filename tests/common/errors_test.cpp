/*
 * Pins the exact wording and the base types of the path errors, and checks that paths survive the
 * trip to UTF-8 and back. The sample path holds non-ASCII letters, so a conversion that loses
 * characters shows up as a differing message. IoFailure gets its own test because it builds its
 * sentence from an action, a path and a system text.
 */
#include "common/errors.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/text.hpp"

namespace bs {
namespace {

struct PathErrorCase {
    const char* name;
    // Returns the common Error so that one table can hold the different kinds; the message has to
    // survive that conversion.
    std::function<Error()> make;
    const char* message;
};

TEST(PathErrors, EachKindHasItsText) {
    const char* path = "/cache/Ünïcode/file.bin";
    const PathErrorCase cases[] = {
        {"file", [&] { return Error(FileNotFound(path)); },
         "Could not find file '/cache/Ünïcode/file.bin'."},
        {"part", [&] { return Error(PathPartNotFound(path)); },
         "Could not find a part of the path '/cache/Ünïcode/file.bin'."},
        {"denied", [&] { return Error(PathAccessDenied(path)); },
         "Access to the path '/cache/Ünïcode/file.bin' is denied."},
        {"exists", [&] { return Error(FileAlreadyExists(path)); },
         "The file '/cache/Ünïcode/file.bin' already exists."},
        {"taken", [&] { return Error(NameAlreadyTaken(path)); },
         "Cannot create '/cache/Ünïcode/file.bin' because a file or directory with the same name "
         "already exists."},
    };
    for (const auto& c : cases) {
        // The std::string on the right makes gtest compare characters; two const char* would be
        // compared as pointers.
        EXPECT_EQ(c.make().what(), std::string(c.message)) << c.name;
    }
    // The kinds themselves, checked by throwing.
    EXPECT_THROW(throw FileNotFound(path), NotFoundError);
    EXPECT_THROW(throw PathPartNotFound(path), NotFoundError);
    EXPECT_THROW(throw PathAccessDenied(path), AccessDeniedError);
    EXPECT_THROW(throw FileAlreadyExists(path), IoError);
    EXPECT_THROW(throw NameAlreadyTaken(path), IoError);
}

TEST(PathErrors, IoFailureHasOneForm) {
    EXPECT_STREQ(IoFailure("Read", "/a/b", "Input/output error").what(),
                 "Read '/a/b' failed: Input/output error.");
    // The system text's own full stop and trailing space are dropped before the sentence's stop is
    // added, so the result ends in one stop.
    EXPECT_STREQ(IoFailure("Write", "/a/b", "The disk is full. ").what(),
                 "Write '/a/b' failed: The disk is full.");
    // An empty path takes its quotes with it: "Lock failed", not "Lock '' failed".
    EXPECT_STREQ(IoFailure("Lock", "", "Busy").what(), "Lock failed: Busy.");
    // Windows system texts carry the file as an insert.
    EXPECT_STREQ(IoFailure("Start", "C:\\Game\\game.exe", "%1 is not a valid Win32 application.").what(),
                 "Start 'C:\\Game\\game.exe' failed: C:\\Game\\game.exe is not a valid Win32 application.");
    // The path itself holds %1. It is inserted once and not expanded again, so the text ends in
    // /a/%1.
    EXPECT_STREQ(IoFailure("Open", "/a/%1", "Bad format for %1").what(), "Open '/a/%1' failed: Bad format for /a/%1.");
}

TEST(PathText, PathsBecomeUtf8) {
    const std::string text = "folder/Ünïcode ελληνικά/file.bin";
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(text)), text);
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(text).filename()), "file.bin");
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(text).parent_path().filename()), "Ünïcode ελληνικά");
}

} // namespace
} // namespace bs
