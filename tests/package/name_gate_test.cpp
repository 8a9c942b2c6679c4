// Putting a file in place waits while this process still reads the file there (as another
// package's update does while it compares a large entry), however long that takes: Windows
// refuses to rename a file over one that is open.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "io/file_source.hpp"
#include "name_gate.hpp"
#include "package/package_reader.hpp"
#include "test_files.hpp"
#include "test_support.hpp"
#include "tools/package_writer.hpp"

namespace bs::package {
namespace {

namespace fs = std::filesystem;

using NameGateTest = test::PackageTest;

TEST_F(NameGateTest, AnUpdateWaitsForAReaderOfTheSameNameAndSucceeds) {
    const fs::path target = Dest() / "shared.bin";
    bs::test::WriteBytes(target, "the old content");
    tools::WritePackage({tools::FileEntry("shared.bin", "new")}, Pkg());
    std::promise<void> opened;
    std::string seen;
    std::jthread reader([&] {
        const NameHold hold(target, NameHold::Use::Read);
        io::FileSource file(target);
        opened.set_value();
        // Far longer than any retry of a refused rename: a comparison of a large entry.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::byte buffer[64];
        seen.assign(reinterpret_cast<const char*>(buffer), file.Read(buffer));
    });
    opened.get_future().wait();
    PackageReader update;
    update.ArchivePath = Pkg().string();
    EXPECT_NO_THROW(update.UpdateFromArchiveAsync(Dest()));
    reader.join();
    EXPECT_EQ(seen, "the old content");
    EXPECT_EQ(bs::test::ReadBytes(target), "new");
}

} // namespace
} // namespace bs::package
