#pragma once
// The package tests' fixture: a scratch environment with the destination folder and the package
// file of each test in it.
#include <filesystem>

#include "scratch_environment.hpp"

namespace bs::package::test {

class PackageTest : public bs::test::ScratchTest {
protected:
    std::filesystem::path Dest() const { return Root() / "dest"; }
    std::filesystem::path Pkg() const { return Root() / "pkg.bin"; }
};

} // namespace bs::package::test
