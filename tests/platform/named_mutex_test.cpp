/*
 * Checks a lock known by name: Create hands back an object and reports through a flag whether the
 * caller became its owner, which IsHeld then tells from the object itself. Ownership ends with
 * Close or destruction and travels with a move; objects that found the name taken own nothing.
 * Exclusion is tested within one process and against a child process. On POSIX the tests also look
 * at the lock files behind the names, first in the runtime folder and, without one, in a folder
 * per user below tmp.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <string>

#include "common/errors.hpp"
#include "platform/named_mutex.hpp"
#include "process_support.hpp"
#include "scratch_environment.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

class NamedMutexTest : public bs::test::ScratchTest {
protected:
    // Where lock files are expected while a runtime folder is set; the tests that unset
    // XDG_RUNTIME_DIR look below tmp instead.
    fs::path LockFolder() const { return Root() / "run" / "bootstrapper-locks"; }

    // Tries the name from a child process: 10 means the child got it, 11 that it was taken. The
    // quotes keep a name with a space in one argument. The child has ended when this returns, so
    // it holds nothing afterwards.
    int HelperTakes(const std::string& name) {
        Set("BS_HELPER_MODE", "mutex");
        return test::RunHelper("\"" + name + "\"");
    }
};

TEST_F(NamedMutexTest, SecondCreateInTheSameProcessFindsItAndCloseReleasesIt) {
    bool createdNew = false;
    NamedMutex first = NamedMutex::Create("Pellmoor Game", createdNew);
    EXPECT_TRUE(createdNew);
    EXPECT_TRUE(first.IsHeld());

    NamedMutex second = NamedMutex::Create("Pellmoor Game", createdNew);
    EXPECT_FALSE(createdNew);
    EXPECT_FALSE(second.IsHeld());
    second.Close();

    NamedMutex third = NamedMutex::Create("Pellmoor Game", createdNew);
    EXPECT_FALSE(createdNew) << "closing a mutex that was not ours must not release the owner's";

    first.Close();
    EXPECT_FALSE(first.IsHeld());
    // The third object is still alive here but never owned the name, so it must not keep it
    // occupied once the owner has closed.
    NamedMutex fourth = NamedMutex::Create("Pellmoor Game", createdNew);
    EXPECT_TRUE(createdNew);
}

TEST_F(NamedMutexTest, DestructionAndMoveKeepOwnershipRight) {
    bool createdNew = false;
    {
        NamedMutex owner = NamedMutex::Create("game", createdNew);
        NamedMutex moved = std::move(owner);
        EXPECT_FALSE(owner.IsHeld());
        // Closing the moved-from object must do nothing; if it released the lock, the next Create
        // would report a new mutex.
        owner.Close();
        NamedMutex other = NamedMutex::Create("game", createdNew);
        EXPECT_FALSE(createdNew) << "the moved-to object holds the lock";
    }
    NamedMutex again = NamedMutex::Create("game", createdNew);
    EXPECT_TRUE(createdNew) << "destruction releases the lock";
}

TEST_F(NamedMutexTest, AnotherProcessSeesTheMutexUntilItIsClosed) {
    bool createdNew = false;
    NamedMutex mine = NamedMutex::Create("Shared Game", createdNew);
    ASSERT_TRUE(createdNew);
    EXPECT_EQ(HelperTakes("Shared Game"), 11);
    // A different name is free, which shows that the 11 above comes from the name and not from any
    // lock being held.
    EXPECT_EQ(HelperTakes("Other Game"), 10);
    mine.Close();
    EXPECT_EQ(HelperTakes("Shared Game"), 10);
}

TEST_F(NamedMutexTest, DifferentNamesDoNotExcludeEachOther) {
    bool a = false, b = false, c = false;
    // Names are compared exactly: upper and lower case differ, and so does a trailing space. All
    // three are held at the same time.
    NamedMutex first = NamedMutex::Create("game", a);
    NamedMutex second = NamedMutex::Create("Game", b);
    NamedMutex third = NamedMutex::Create("game ", c);
    EXPECT_TRUE(a && b && c);
}

TEST_F(NamedMutexTest, EmptyNameIsUnnamedAndExcludesNobody) {
    bool first = false, second = false;
    NamedMutex one = NamedMutex::Create("", first);
    NamedMutex two = NamedMutex::Create("", second);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // Both unnamed objects count as held, although neither keeps the other out.
    EXPECT_TRUE(one.IsHeld());
    EXPECT_FALSE(fs::exists(LockFolder())) << "an unnamed mutex needs no lock file";
}

#ifdef _WIN32
// Windows: the mutex is a kernel object, no file; hostile names are names like any other.
TEST_F(NamedMutexTest, HostileNamesAreOrdinaryNames) {
    const std::string names[] = {"../../escape", "/etc/passwd", "..", ".", "a/b", std::string(5000, '.'),
                                 "\xF0\x9F\x92\xA5"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        // The second flag starts as true, so the check below passes only if Create really writes
        // false to it.
        bool first = false, second = true;
        NamedMutex mutex = NamedMutex::Create(name, first);
        NamedMutex again = NamedMutex::Create(name, second);
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
    }
    EXPECT_TRUE(fs::is_empty(Root() / "tmp"));
}
#else
// POSIX: the mutex is a locked file in a private folder.
TEST_F(NamedMutexTest, HostileNamesStayInsideTheLockFolder) {
    // The length 3 keeps the NUL inside "x\0y"; without it the string would end after "x". The
    // 5000 dots exceed what a file name can hold, so that name has to be shortened.
    const std::string names[] = {"../../escape",      "/etc/passwd", "..", ".", "a/b", "a\\b",
                                 std::string("x\0y", 3), std::string(5000, '.'), "\xF0\x9F\x92\xA5"};
    std::set<fs::path> before;
    // A snapshot of what the fixture made itself, so that the walk after the loop looks only at
    // what the mutexes added.
    for (const auto& entry : fs::recursive_directory_iterator(Root())) before.insert(entry.path());
    for (const std::string& name : names) {
        const std::string file = LockFileName(name);
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
        // Without a leading dot the result can be neither "." nor "..", and without a slash it
        // stays one name directly in the lock folder.
        EXPECT_NE(file[0], '.') << file;
        EXPECT_LE(file.size(), 200u) << file;
        bool createdNew = false;
        NamedMutex mutex = NamedMutex::Create(name, createdNew);
        EXPECT_TRUE(createdNew);
        EXPECT_TRUE(fs::is_regular_file(LockFolder() / file)) << file;
    }
    // Nothing but the lock folder and its files appeared in the redirected folders.
    size_t added = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        if (before.count(entry.path())) continue;
        ++added;
        EXPECT_TRUE(entry.path() == LockFolder() || entry.path().parent_path() == LockFolder()) << entry.path();
    }
    // Guards against an empty pass: had the walk found nothing new, the location check above would
    // never have run.
    EXPECT_GT(added, 3u);
}

TEST_F(NamedMutexTest, LockFileNamesAreDistinctForDistinctNames) {
    // A space is byte 0x20 and is written as "_20", so "Game 1" becomes "Game_201".
    EXPECT_EQ(LockFileName("Game 1"), "mutex-Game_201.lock");
    // A slash is byte 0x2F. If the underscore were kept as it is, "a/b" and the literal name
    // "a_2Fb" would share one lock file.
    EXPECT_NE(LockFileName("a/b"), LockFileName("a_2Fb"));
    EXPECT_NE(LockFileName("a/b"), LockFileName("a\\b"));
    // The two names differ only in their 400th character, so simply cutting long names off would
    // make them collide.
    std::string longA(400, 'g'), longB(400, 'g');
    longB.back() = 'h';
    EXPECT_NE(LockFileName(longA), LockFileName(longB));
    EXPECT_NE(LockFileName("game"), LockFileName("Game"));
}

TEST_F(NamedMutexTest, WithoutRuntimeFolderThePrivateFolderLiesInTmp) {
    Set("XDG_RUNTIME_DIR", std::nullopt);
    bool createdNew = false;
    NamedMutex mutex = NamedMutex::Create("game", createdNew);
    EXPECT_TRUE(createdNew);
    const fs::path folder = Root() / "tmp" / ("bootstrapper-locks-" + std::to_string(getuid()));
    EXPECT_TRUE(fs::is_regular_file(folder / LockFileName("game")));
    // The mask leaves the permission bits, which must be exactly 0700: everything for the owner
    // and nothing for the group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(NamedMutexTest, RefusesALockFolderOthersMayWriteOrThatIsALink) {
    Set("XDG_RUNTIME_DIR", std::nullopt);
    const fs::path folder = Root() / "tmp" / ("bootstrapper-locks-" + std::to_string(getuid()));
    fs::create_directory(folder);
    // Set explicitly because the umask would take write permission away from a folder just
    // created.
    chmod(folder.c_str(), 0777);
    bool createdNew = false;
    EXPECT_THROW(NamedMutex::Create("game", createdNew), AccessDeniedError);

    fs::remove(folder);
    fs::create_directory(Root() / "elsewhere");
    // The folder behind the link is an ordinary one of the same user, so it is the link itself
    // that must be refused. The last check shows that no lock file was made through it.
    fs::create_directory_symlink(Root() / "elsewhere", folder);
    EXPECT_THROW(NamedMutex::Create("game", createdNew), Error);
    EXPECT_TRUE(fs::is_empty(Root() / "elsewhere"));
}
#endif

} // namespace
} // namespace bs::platform
