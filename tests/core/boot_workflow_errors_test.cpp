// The boot workflow's error path, run headless over fakes: the console line, the box with the
// error's own message, and the shutdown, whatever step failed.
#include "workflow_fakes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ios>
#include <stdexcept>
#include <system_error>

#include "common/errors.hpp"

namespace bs::core::testing {
namespace {

// Each case plants one failure, runs the workflow in the given mode and expects the same ending:
// the console line, one box, then one shutdown.
TEST(BootWorkflowTest, ErrorsOfTheSteps_GoToConsoleBoxAndShutdown) {
    // The mode is a number cast to LaunchMode: 0 is a normal start, 2 prebuild and 3 rebuild. The
    // console text carries the type name before the message, the box the message alone.
    // cacheDeleted tells whether the cache deletion had completed when the error struck.
    struct Case { const char* name; std::int32_t mode; std::function<void(WorkflowFixture&)> arrange;
                  std::string console; std::string box; bool cacheDeleted; };
    const Case cases[] = {
        {"unreadable manifest", 0,
         [](WorkflowFixture& f) { f.metadata->onLoad = [] { throw AccessDeniedError("Invalid password or corrupted file."); }; },
         "bs::AccessDeniedError: Invalid password or corrupted file.", "Invalid password or corrupted file.", false},
        {"file check fails", 0,
         [](WorkflowFixture& f) {
             // Register comes before the check is replaced, as in the other tests that put their
             // own function on the workflow.
             f.Register();
             f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) -> FileStatus {
                 throw IoError("Cannot read game.dll");
             };
         },
         "bs::IoError: Cannot read game.dll", "Cannot read game.dll", false},
        {"no package manager", 0, [](WorkflowFixture& f) { f.Register(true, true, false, true); },
         "bs::InvalidOperationError: Service missing", "Service missing", false},
        {"no metadata handler", 0, [](WorkflowFixture& f) { f.Register(true, false, true, true); },
         "bs::InvalidOperationError: Service missing", "Service missing", false},
        {"prebuild install fails", 2,
         [](WorkflowFixture& f) {
             // Prebuild reaches InstallPackages because the status asks for an installation. The
             // hook is called with the name of every faked step, so it has to pick out the one
             // that should fail.
             f.packages->status = PackageStatus::InstallRequired;
             f.packages->onStep = [](const std::string& s) { if (s == "InstallPackages") throw InvalidDataError("Damaged package"); };
         },
         "bs::InvalidDataError: Damaged package", "Damaged package", false},
        {"prebuild check fails", 2,
         [](WorkflowFixture& f) {
             f.Register();
             // Throwing differs from returning Missing or Altered: those lead prebuild to a
             // rebuild, while an exception ends the run with a box.
             f.Workflow().CacheIntegrityCheck = [](const std::string&) -> FileStatus { throw NotFoundError("File catalog not found"); };
         },
         "bs::NotFoundError: File catalog not found", "File catalog not found", false},
        {"rebuild fails", 3,
         [](WorkflowFixture& f) {
             // DeleteCache fails before it finishes, so its "done" entry is never logged and
             // cacheDeleted is false.
             f.packages->onStep = [](const std::string& s) { if (s == "DeleteCache") throw AccessDeniedError("Access denied: cache"); };
         },
         "bs::AccessDeniedError: Access denied: cache", "Access denied: cache", false},
        // A file-system error of the standard library that slipped through is told in the
        // system's words, without the library's wording or type name.
        {"rebuild meets a standard file-system error", 3,
         [](WorkflowFixture& f) {
             f.packages->onStep = [](const std::string& s) {
                 if (s == "InstallPackages")
                     throw std::filesystem::filesystem_error("cannot create directories", std::filesystem::path("GameCache"),
                                                             std::make_error_code(std::errc::permission_denied));
             };
         },
         "bs::AccessDeniedError: Access to the path 'GameCache' is denied.",
         "Access to the path 'GameCache' is denied.", true}, // the rebuild deleted it before installing
        {"prebuild meets a standard error without a path", 2,
         [](WorkflowFixture& f) {
             f.packages->status = PackageStatus::InstallRequired;
             f.packages->onStep = [](const std::string& s) {
                 // Without a path the message falls back to a general sentence around the system's
                 // text. The expected strings are built from the same error code because that text
                 // differs between platforms.
                 if (s == "InstallPackages")
                     throw std::filesystem::filesystem_error("cannot copy", std::make_error_code(std::errc::no_space_on_device));
             };
         },
         "bs::IoError: File operation failed: " + std::make_error_code(std::errc::no_space_on_device).message() + ".",
         "File operation failed: " + std::make_error_code(std::errc::no_space_on_device).message() + ".", false},
        {"other standard errors keep their message", 0,
         [](WorkflowFixture& f) { f.metadata->onLoad = [] { throw std::length_error("basic_string::_M_create"); }; },
         "std::length_error: basic_string::_M_create", "basic_string::_M_create", false},
        {"a standard type name carries no ABI tag", 0,
         [](WorkflowFixture& f) { f.metadata->onLoad = [] { throw std::ios_base::failure("stream lost"); }; },
         std::string("std::ios_base::failure: ") + std::ios_base::failure("stream lost").what(),
         std::ios_base::failure("stream lost").what(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps hooks, log and registered services of one failure out of
        // the next.
        WorkflowFixture f;
        c.arrange(f);
        ::testing::internal::CaptureStdout();
        f.Run(static_cast<LaunchMode>(c.mode));
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The added newline proves that the console line ends right after the message, with
        // nothing of the library's wording behind it.
        EXPECT_NE(out.find(c.console + "\n"), std::string::npos) << out;
        EXPECT_EQ(f.Boxes(), Events{Box(c.box)});
        EXPECT_EQ(f.Count("shutdown 0"), 1);
        // The box must come before the shutdown, or the user could lose the message with the
        // closing program.
        EXPECT_GT(f.log.IndexOf("shutdown 0"), f.log.IndexOf(Box(c.box)));
        // In the rebuild cases the error strikes in or before the installation, so a completed
        // InstallPackages would mean that the failure was passed over.
        EXPECT_FALSE(f.log.Contains("InstallPackages done") && c.mode == 3);
        // A step logs its name on entry and "done" after its hook returns; the second entry is
        // what separates a finished deletion from an attempted one.
        EXPECT_EQ(f.log.Contains("DeleteCache done"), c.cacheDeleted);
    }
}

TEST(BootWorkflowTest, WithoutDialogServiceTheErrorIsWrittenAndTheRunEnds) {
    WorkflowFixture f;
    // The first flag leaves out the dialog service, so there is nothing to show the error with and
    // the console is the one place left for it.
    f.Register(false);
    ::testing::internal::CaptureStdout();
    f.Run(LaunchMode::Normal);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bs::InvalidOperationError: Service missing"), std::string::npos);
    // The log holds no status text and no manifest load: the run ends before its first visible
    // step, yet still asks for the shutdown.
    EXPECT_EQ(Steps(f.log), Events{"shutdown 0"});
}

TEST(BootWorkflowTest, AFailingErrorBoxStillEndsTheRun) {
    WorkflowFixture f;
    f.metadata->onLoad = [] { throw InvalidDataError("Stream too short"); };
    // The second failure happens while the first is being reported. Both must reach the console,
    // and the shutdown must still be requested just once.
    f.dialogs->onBox = [] { throw IoError("no display"); };
    ::testing::internal::CaptureStdout();
    f.Run(LaunchMode::Normal);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bs::InvalidDataError: Stream too short"), std::string::npos);
    EXPECT_NE(out.find("bs::IoError: no display"), std::string::npos);
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

} // namespace
} // namespace bs::core::testing
