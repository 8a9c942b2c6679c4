#pragma once
// Shared fixture for the package tests: a scratch folder (TMPDIR and HOME point into it) and
// small helpers to read back what was unpacked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bs::package::test {

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Root() const { return root_; }
    std::filesystem::path Dest() const { return root_ / "dest"; }
    std::filesystem::path Pkg() const { return root_ / "pkg.bin"; }

private:
    std::filesystem::path root_;
};

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);
std::int64_t MtimeSeconds(const std::filesystem::path& file);

} // namespace bs::package::test
