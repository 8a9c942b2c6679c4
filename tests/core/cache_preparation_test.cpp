// Cache preparation over fakes: the drive check and its boxes, install or update, the cache check
// and the rebuild, and the console line of a failed preparation.
#include "workflow_fakes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/errors.hpp"
#include "core/app_resources.hpp"

namespace bs::core::testing {
namespace {

// A view model whose services the workflow would have set, with the fakes registered.
BootWorkflow& Prepared(WorkflowFixture& f) {
    f.Register();
    auto& vm = f.ViewModel();
    vm.MetadataHandler = f.metadata;
    vm.PackageManager = f.packages;
    return f.Workflow();
}

// The package-manager steps that ran, in order.
Events PackageSteps(const EventLog& log) {
    // Works as a filter: the log also holds drive checks, boxes and shutdowns, and these are
    // dropped. A package step missing from this list would go unseen by the comparisons that use
    // this helper.
    static const Events known = {"CheckPackageStatus", "DeleteCache", "ResetInstalledPackageList",
                                 "InstallPackages", "UpdateFromPackages", "WriteInstalledPackageList"};
    Events out;
    for (const auto& e : log.Events())
        if (std::find(known.begin(), known.end(), e) != known.end()) out.push_back(e);
    return out;
}

// The fake reports UpToDate unless a test sets another status. With that answer BuildCache must
// stop after the status check, which it can do here although neither dialogs nor drive check are
// registered.
TEST(BuildCacheTest, UpToDateLooksNothingUpAndWritesNothing) {
    WorkflowFixture f;
    f.Register(false, true, true, false);  // no dialog service, no drive check registered
    auto& vm = f.ViewModel();
    vm.MetadataHandler = f.metadata;
    vm.PackageManager = f.packages;
    auto& wf = f.Workflow();
    // A stale value set on purpose: the last expectation passes only if BuildCache replaces it
    // with the answer of CheckPackageStatus.
    wf.CurrentPackageStatus = PackageStatus::InstallRequired;
    wf.BuildCache();
    EXPECT_EQ(PackageSteps(f.log), Events{"CheckPackageStatus"});
    EXPECT_EQ(wf.CurrentPackageStatus, PackageStatus::UpToDate);
}

// Runs an installation against the four drive results. Codes 1 (drive missing) and 3 (too little
// space) show a box, request shutdown and leave the packages alone; code 2 (no full control) shows
// a box as a warning and installs anyway; code 0 installs without a box.
TEST(BuildCacheTest, DriveResultsDecideBoxShutdownAndInstall) {
    struct Case { std::int32_t code; std::string box; bool installs; };
#ifdef _WIN32
    // The boxes name the drive of the cache folder.
    const std::string cacheRoot = "D:\\ProgramData";
    // The drive letter is lower case here and upper case in the cache root, so the expected "d:\\"
    // shows which of the two paths the box takes its drive from.
    const std::optional<std::string> cachePath = "d:\\ProgramData\\Studio\\Game";
    const std::string root = "d:\\";
#else
    // The boxes name the mount point that the check measured: the cache root lies on a file
    // system of its own here, while the cache path lies below "/".
    const std::string cacheRoot = "/proc/self";
    const std::optional<std::string> cachePath;  // the fixture's, below the temporary folder
    const std::string root = "/proc";
#endif
    const Case cases[] = {
        {0, "", true},
        {1, FormatResource(AppResources::DriveNotFound(), {root}), false},
        {2, "", true},  // box text filled below: it names the whole cache root
        {3, FormatResource(AppResources::NotEnoughSpaceErrorString(), {"2048", root}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        WorkflowFixture f;
        auto& wf = Prepared(f);
        f.packages->status = PackageStatus::InstallRequired;
        // The same 2048 must turn up twice: in the logged drive check and, for code 3, in the text
        // of the box.
        f.metadata->manifest->RequiredSpaceMB = 2048;
        f.drives->code = static_cast<DriveCheckResult>(c.code);
        f.metadata->cacheRoot = cacheRoot;
        if (cachePath) f.metadata->cachePath = *cachePath;
        wf.BuildCache();
        // The check is asked about the cache root, while the boxes for codes 1 and 3 name `root`,
        // the drive or mount point.
        EXPECT_TRUE(f.log.Contains("CheckDrive " + f.metadata->cacheRoot + " 2048"));
        std::string box = c.box;
        if (c.code == 2) box = FormatResource(AppResources::AccessDeniedErrorString(), {f.metadata->cacheRoot});
        EXPECT_EQ(f.Boxes(), box.empty() ? Events{} : Events{"box:" + box});
        // The shutdown is checked both as a logged call with exit code 0 and as the workflow's own
        // flag, as the caller may depend on either.
        EXPECT_EQ(f.log.Contains("shutdown 0"), !c.installs);
        EXPECT_EQ(wf.IsShutdownRequested(), !c.installs);
        EXPECT_EQ(PackageSteps(f.log), c.installs ? (Events{"CheckPackageStatus", "InstallPackages", "WriteInstalledPackageList"})
                                                  : Events{"CheckPackageStatus"});
        if (c.code == 2) {
            // The warning must come before the work it warns about, so its position in the log is
            // compared with that of the installation.
            EXPECT_LT(f.log.IndexOf("box:" + box), f.log.IndexOf("InstallPackages"));
        }
    }
}

// The status stays UpdateRequired after a successful update: BuildCache keeps what the check
// answered and does not set it to UpToDate afterwards.
TEST(BuildCacheTest, UpdateRequiredUpdatesAndWrites) {
    WorkflowFixture f;
    auto& wf = Prepared(f);
    f.packages->status = PackageStatus::UpdateRequired;
    wf.BuildCache();
    EXPECT_EQ(PackageSteps(f.log), (Events{"CheckPackageStatus", "UpdateFromPackages", "WriteInstalledPackageList"}));
    EXPECT_EQ(wf.CurrentPackageStatus, PackageStatus::UpdateRequired);
}

// BuildCache lets errors through to its caller, unlike CachePrep, which turns them into a console
// line. The first block leaves the drive check unregistered, and the second lets the installation
// itself fail.
TEST(BuildCacheTest, MissingServicesAndDriveErrorsPropagate) {
    {
        WorkflowFixture f;
        f.Register(true, true, true, false);
        auto& vm = f.ViewModel();
        vm.MetadataHandler = f.metadata;
        vm.PackageManager = f.packages;
        auto& wf = f.Workflow();
        f.packages->status = PackageStatus::InstallRequired;
        EXPECT_THROW(wf.BuildCache(), InvalidOperationError);
        EXPECT_FALSE(f.log.Contains("InstallPackages"));
    }
    {
        WorkflowFixture f;
        auto& wf = Prepared(f);
        f.packages->status = PackageStatus::InstallRequired;
        // The hook is called with the name of the step being run, so throwing from it makes
        // exactly that step fail.
        f.packages->onStep = [](const std::string& s) { if (s == "InstallPackages") throw IoError("disk full"); };
        EXPECT_THROW(wf.BuildCache(), IoError);
        // The list must not be written after a failed installation, or it would record packages
        // that were not fully unpacked.
        EXPECT_FALSE(f.log.Contains("WriteInstalledPackageList"));
    }
}

// `checked` tells whether the integrity check is expected to run, `rebuilt` whether its answer
// leads to a rebuild. Both failures, 1 (missing) and 2 (altered), rebuild; a cache that was just
// installed or updated is not checked, even with checking on.
TEST(CachePrepTest, ChecksOnlyWhenUpToDateAndCheckingIsOn) {
    struct Case { PackageStatus status; bool check; std::int32_t integrity; bool checked; bool rebuilt; };
    const Case cases[] = {
        {PackageStatus::UpToDate, false, 1, false, false},
        {PackageStatus::UpToDate, true, 0, true, false},
        {PackageStatus::UpToDate, true, 1, true, true},
        {PackageStatus::UpToDate, true, 2, true, true},
        {PackageStatus::InstallRequired, true, 1, false, false},
        {PackageStatus::UpdateRequired, true, 1, false, false},
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the failure text: the last digit is the integrity
        // answer, the status is multiplied by ten, and 100 is added when checking is on.
        SCOPED_TRACE(static_cast<int>(c.status) * 10 + c.integrity + (c.check ? 100 : 0));
        WorkflowFixture f;
        auto& wf = Prepared(f);
        f.packages->status = c.status;
        bool checked = false;
        wf.CacheIntegrityCheck = [&](const std::string& folder) {
            checked = true;
            // The folder given to CachePrep must reach the check unchanged.
            EXPECT_EQ(folder, "/run/cache");
            return static_cast<FileStatus>(c.integrity);
        };
        wf.CachePrep(c.check, "/run/cache");
        EXPECT_EQ(checked, c.checked);
        // This step marks a rebuild: an ordinary installation, as in the InstallRequired case,
        // runs without it.
        EXPECT_EQ(f.log.Contains("ResetInstalledPackageList"), c.rebuilt);
        if (c.rebuilt) {
            // The status check appears once, at the start. The rebuild goes straight to deleting
            // and installing and does not ask for the status again.
            EXPECT_EQ(PackageSteps(f.log), (Events{"CheckPackageStatus", "DeleteCache", "ResetInstalledPackageList",
                                                   "InstallPackages", "WriteInstalledPackageList"}));
        }
        EXPECT_TRUE(f.Boxes().empty());
        EXPECT_FALSE(f.log.Contains("shutdown 0"));
    }
}

// Each case breaks a different point of the preparation, and `arrange` sets the hooks after the
// services are in place. The expected line holds the qualified type name and the message, or
// "unknown error" when there is neither.
TEST(CachePrepTest, AnErrorBecomesOneConsoleLineAndIsSwallowed) {
    struct Case { const char* name; std::function<void(WorkflowFixture&, BootWorkflow&)> arrange; std::string line; };
    const Case cases[] = {
        {"status", [](WorkflowFixture& f, BootWorkflow&) {
             f.packages->onStep = [](const std::string& s) { if (s == "CheckPackageStatus") throw JsonError("bad list"); };
         }, "CachePrep error: bs::JsonError: bad list\n"},
        {"catalog", [](WorkflowFixture&, BootWorkflow& wf) {
             // The fake's status is left at UpToDate, so the preparation gets as far as the
             // integrity check, which then throws.
             wf.CacheIntegrityCheck = [](const std::string&) -> FileStatus { throw NotFoundError("File catalog not found"); };
         }, "CachePrep error: bs::NotFoundError: File catalog not found\n"},
        {"rebuild", [](WorkflowFixture& f, BootWorkflow& wf) {
             // Reporting an altered file sends the preparation into the rebuild, where the
             // installation then fails.
             wf.CacheIntegrityCheck = [](const std::string&) { return FileStatus::Altered; };
             f.packages->onStep = [](const std::string& s) { if (s == "InstallPackages") throw InvalidDataError("Damaged package"); };
         }, "CachePrep error: bs::InvalidDataError: Damaged package\n"},
        {"not a std::exception", [](WorkflowFixture& f, BootWorkflow&) {
             // An int has no what(), so a handler for std::exception alone would let this one
             // escape.
             f.packages->onStep = [](const std::string& s) { if (s == "CheckPackageStatus") throw 42; };
         }, "CachePrep error: unknown error\n"},
        // A file-system error of the standard library that slipped through is told in the
        // system's words, without the library's wording or type name.
        {"standard file-system error", [](WorkflowFixture& f, BootWorkflow&) {
             // Reaches InstallPackages by the ordinary installation, without the detour over the
             // integrity check that the rebuild case takes.
             f.packages->status = PackageStatus::InstallRequired;
             f.packages->onStep = [](const std::string& s) {
                 if (s == "InstallPackages")
                     throw std::filesystem::filesystem_error("cannot create directories", std::filesystem::path("GameCache"),
                                                             std::make_error_code(std::errc::permission_denied));
             };
         }, "CachePrep error: bs::AccessDeniedError: Access to the path 'GameCache' is denied.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowFixture f;
        auto& wf = Prepared(f);
        c.arrange(f, wf);
        ::testing::internal::CaptureStdout();
        // Catching a stray exception here also keeps the test going to the next line, which ends
        // the capture of the output.
        EXPECT_NO_THROW(wf.CachePrep(true, "/run/cache"));
        // Compares the full output, so a second line or a missing line end fails as well.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
        EXPECT_FALSE(f.log.Contains("WriteInstalledPackageList"));
        EXPECT_TRUE(f.Boxes().empty());
    }
}

// Lets each of the four steps fail in turn. The error must reach the caller, and no later step may
// run.
TEST(RebuildCacheTest, StopsAtTheFirstFailingStep) {
    for (const char* failing : {"DeleteCache", "ResetInstalledPackageList", "InstallPackages", "WriteInstalledPackageList"}) {
        SCOPED_TRACE(failing);
        WorkflowFixture f;
        auto& wf = Prepared(f);
        f.packages->onStep = [&](const std::string& s) { if (s == failing) throw IoError("fails"); };
        EXPECT_THROW(wf.RebuildCache(), IoError);
        const Events all = {"DeleteCache", "ResetInstalledPackageList", "InstallPackages", "WriteInstalledPackageList"};
        const Events ran = PackageSteps(f.log);
        // Must be fatal, because calling back() on an empty list is undefined.
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), failing);
        // The steps that ran must be the beginning of the full order. If InstallPackages fails,
        // three steps are logged, the failing one included, and they are compared with the first
        // three of `all`.
        EXPECT_EQ(ran, Events(all.begin(), all.begin() + static_cast<long>(ran.size())));
    }
}

} // namespace
} // namespace bs::core::testing
