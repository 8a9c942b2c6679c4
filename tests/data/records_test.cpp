/*
 * Pins down the value behaviour of the manifest and catalog records: defaults, equality, hash
 * codes and text forms. Texts and nested records compare by content, but lists compare by
 * identity, so two default records that hold lists are unequal while a copy, which shares its
 * lists, is equal. Hash codes have to agree with equality and follow a fixed formula. The text
 * form is looser than equality: it prints missing and empty texts alike, and it shows neither list
 * contents nor the password.
 */
#include "data/catalog.hpp"
#include "data/manifest.hpp"

#include <gtest/gtest.h>

namespace bs::data {
namespace {

TEST(Records, DefaultManifestHasNothingMissing) {
    QuenmarkManifest m;
    EXPECT_EQ(m.ManifestVersion, 0);
    EXPECT_EQ(m.RequiredSpaceMB, 0);
    EXPECT_EQ(m.GameVersion, std::string());
    EXPECT_EQ(m.FriendlyGameVersion, std::string());
    // Stops the test here if one is null, since the lines below dereference them.
    ASSERT_TRUE(m.BootInfo && m.Config && m.PackageList && m.BinFileList && m.PlayerServices);
    EXPECT_TRUE(m.BinFileList->empty());
    EXPECT_TRUE(m.Config->UseTemporaryCache);
    EXPECT_EQ(m.Config->QuenmarkPassword, std::string());
    EXPECT_EQ(m.BootInfo->GameName, std::string());
    EXPECT_EQ(m.PlayerServices->SaveFileExtension, std::string());
    ASSERT_TRUE(m.PackageList->BaseContent && m.PackageList->ExtraContent);
    // The two lists must be separate objects, or a package added to one would appear in the other.
    EXPECT_NE(m.PackageList->BaseContent, m.PackageList->ExtraContent);
}

// Each default record creates its own lists, and different list objects are unequal even when both
// are empty.
TEST(Records, RecordsWithListsAreUnequalWhenDefaultConstructed) {
    EXPECT_NE(QuenmarkManifest(), QuenmarkManifest());
    EXPECT_NE(PackageCatalog(), PackageCatalog());
    EXPECT_NE(VersionList(), VersionList());
    EXPECT_NE(FileCatalog(), FileCatalog());
    VersionList v;
    EXPECT_NE(v.BasePackages, v.AddOnPackages);
}

// Suits only types without list members, whose default objects would otherwise differ by list
// identity.
template <class R> void ExpectDefaultsEqual() {
    R a, b;
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
}

TEST(Records, RecordsWithoutListsAreEqualWhenDefaultConstructed) {
    ExpectDefaultsEqual<BootConfig>();
    ExpectDefaultsEqual<PackageConfig>();
    ExpectDefaultsEqual<PlayerServicesConfig>();
    ExpectDefaultsEqual<InstalledPackage>();
}

TEST(Records, ListsCompareAsObjects) {
    QuenmarkManifest a;
    QuenmarkManifest b = a;  // a copy shares nested records and lists
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // The new list has the same contents as the old one, yet the records become unequal. The
    // shared list is put back next, so that BootInfo is the only thing that differs afterwards.
    b.BinFileList = std::make_shared<RecordList<FileEntry>>(*a.BinFileList);
    EXPECT_NE(a, b);
    b.BinFileList = a.BinFileList;
    b.BootInfo = std::make_shared<BootConfig>(*a.BootInfo);  // distinct but equal nested record
    EXPECT_EQ(a, b);
    // Changes b alone because b has had its own BootConfig since the step above; through a shared
    // one both records would change and stay equal.
    b.BootInfo->GameName = "other";
    EXPECT_NE(a, b);
}

// Equality separates a missing text from an empty one, though both print as nothing. Two missing
// texts are equal and hash alike.
TEST(Records, MissingAndEmptyTextDiffer) {
    InstalledPackage a, b;
    b.PackageId.reset();
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_EQ(a.ToString(), b.ToString());
    InstalledPackage c;
    c.PackageId.reset();
    EXPECT_TRUE(b.Equals(&c));
    EXPECT_EQ(b.GetHashCode(), c.GetHashCode());
}

TEST(Records, TextComparisonIsOrdinal) {
    InstalledPackage a("base", 3), b("Base", 3), c("base", 3);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a.GetHashCode(), c.GetHashCode());
}

TEST(Records, EqualsHandlesMissingSelfAndOtherTypes) {
    FileEntry e(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(e.Equals(&e));
    // The cast gives the null pointer the record's own type. A null argument is unequal to any
    // record, and so is a record of another type.
    EXPECT_FALSE(e.Equals(static_cast<const FileEntry*>(nullptr)));
    const Package p("a", "b", 1);
    EXPECT_FALSE(e.Equals(&p));
    BootConfig boot;
    EXPECT_FALSE(boot.Equals(static_cast<const BootConfig*>(nullptr)));
}

// A nested record that is null on one side makes the manifests unequal, and null on both sides
// counts as equal. Everything else is shared through the copy, so Config alone decides.
TEST(Records, NestedRecordMissingOnOneSide) {
    QuenmarkManifest a;
    QuenmarkManifest b = a;
    b.Config = nullptr;
    EXPECT_NE(a, b);
    a.Config = nullptr;
    EXPECT_EQ(a, b);
}

// Leaving out the third argument gives an empty PackageId, while passing nullopt gives a missing
// one; the two records are unequal.
TEST(Records, PositionalConstructors) {
    FileEntry two("a.bin", "hash");
    EXPECT_EQ(two.PackageId, std::string());
    EXPECT_EQ(two, FileEntry("a.bin", "hash", ""));
    FileEntry missing("a.bin", "hash", std::nullopt);
    EXPECT_FALSE(missing.PackageId.has_value());
    EXPECT_NE(two, missing);
    Package p(std::nullopt, std::nullopt, -5);
    EXPECT_FALSE(p.PackageId.has_value());
    EXPECT_EQ(p.PackageVersion, -5);
}

TEST(Records, InstalledPackageConstructors) {
    InstalledPackage built("base", 3);
    InstalledPackage set;
    set.PackageId = "base";
    set.PackageVersion = 3;
    EXPECT_EQ(built, set);
    EXPECT_FALSE(InstalledPackage(std::nullopt, 1).PackageId.has_value());
}

// The upper and lower 32 bits are combined by exclusive or. 4294967297 is 1 in both halves and -1
// has all bits set in both, so each folds to 0 and collides with 0. The value 1 folds to 1 and
// stays distinct.
TEST(Records, HashOfInt64FoldsHalves) {
    InstalledPackage a("x", 4294967297LL), b("x", -1), c("x", 0);
    EXPECT_EQ(a.GetHashCode(), c.GetHashCode());
    EXPECT_EQ(b.GetHashCode(), c.GetHashCode());
    InstalledPackage d("x", 1);
    EXPECT_NE(d.GetHashCode(), c.GetHashCode());
}

// Records that differ in one member by d differ in their hash codes by d times the multiplier
// -1521134295 raised to the number of members after it (32-bit wrap-around), whatever the type's
// identity hash and the text hashes are. The powers are written out, computed independently.
TEST(Records, HashCombinesMembersWithTheFixedMultiplier) {
    // The subtraction is unsigned so that it wraps modulo 2^32 instead of overflowing.
    const auto difference = [](const auto& a, const auto& b) {
        return static_cast<std::uint32_t>(a.GetHashCode()) - static_cast<std::uint32_t>(b.GetHashCode());
    };
    // The version is the last member, so its difference of 1 is multiplied by nothing.
    EXPECT_EQ(difference(InstalledPackage("x", 4), InstalledPackage("x", 3)), 1u);

    PlayerServicesConfig base, other;
    other.IsAutoSaveSlotSeparate = true;  // one member after it
    // True counts as 1 and false as 0. One multiplication follows, and -1521134295 modulo 2^32 is
    // 4294967296 - 1521134295 = 2773833001.
    EXPECT_EQ(difference(other, base), 2773833001u);
    // Resets the earlier change, so that only one member differs in each comparison.
    other = base;
    other.SaveFolderLocationBase = 1;  // seven after it
    EXPECT_EQ(difference(other, base), 3304572249u);
    other = base;
    other.AllowQuickLoad = true;  // eight after it
    EXPECT_EQ(difference(other, base), 3015845953u);

    BootConfig boot, saves;
    saves.UseBaseFolderForSaves = true;  // four after it
    EXPECT_EQ(difference(saves, boot), 388289057u);
}

// The extremes differ by 2^32 - 1, which is -1 after wrapping. Multiplying by an odd number modulo
// 2^32 never turns a nonzero difference into 0, so the hash codes must differ.
TEST(Records, HashWrapsWithoutFault) {
    PlayerServicesConfig p;
    p.SaveFolderLocationBase = INT32_MIN;
    p.AllowQuickLoad = true;
    PlayerServicesConfig q = p;
    EXPECT_EQ(p.GetHashCode(), q.GetHashCode());
    q.SaveFolderLocationBase = INT32_MAX;
    EXPECT_NE(p.GetHashCode(), q.GetHashCode());
}

// A missing value prints as nothing but keeps the spaces around it, hence two spaces before a
// closing brace. Booleans print as True and False, and a list prints as its type name.
TEST(Records, TextForms) {
    EXPECT_EQ(InstalledPackage("base", 3).ToString(), "InstalledPackage { PackageId = base, PackageVersion = 3 }");
    EXPECT_EQ(FileEntry("a", "b", std::nullopt).ToString(), "FileEntry { FileName = a, FileHash = b, PackageId =  }");
    EXPECT_EQ(Package("p", std::nullopt, -7).ToString(),
              "Package { PackageId = p, PackageLocation = , PackageVersion = -7 }");
    EXPECT_EQ(FileCatalog().ToString(), "FileCatalog { Catalog = List<FileEntry> }");
    VersionList v;
    v.IsZPWEncrypted = true;
    EXPECT_EQ(v.ToString(),
              "VersionList { BasePackages = List<InstalledPackage>, AddOnPackages = List<InstalledPackage>, "
              "IsZPWEncrypted = True }");
    v.BasePackages->push_back(std::make_shared<InstalledPackage>("x", 1));
    // The type and member names contain no x, so a match could come only from the added entry.
    EXPECT_EQ(v.ToString().find("x"), std::string::npos);
    FileCatalog noList;
    noList.Catalog = nullptr;
    EXPECT_EQ(noList.ToString(), "FileCatalog { Catalog =  }");
}

TEST(Records, BootConfigWithMissingGameName) {
    BootConfig b;
    b.GameName.reset();
    EXPECT_EQ(b.ToString(), "BootConfig { ExeLocation = , UseBaseFolderForSaves = False, ExtraArgs = , GameName = , "
                            "WendlockLocation = , NwjsFolderId =  }");
}

// The password is left out of the text, name included, but still counts for equality: the two
// records print the same and are unequal.
TEST(Records, PackageConfigHidesPassword) {
    PackageConfig a, b;
    b.QuenmarkPassword = "secret";
    EXPECT_EQ(a.ToString(), b.ToString());
    EXPECT_EQ(b.ToString().find("secret"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.ToString(), "PackageConfig { PackageIv = , UseTemporaryCache = True, CacheFolderPath = , "
                            "StrictCacheIntegrity = False }");
}

// A nested record prints its full text in place, a null one prints as nothing, and lists inside
// nested records still print as type names.
TEST(Records, ManifestTextHoldsNestedRecordsInPlace) {
    QuenmarkManifest m;
    m.ManifestVersion = 8;
    m.RequiredSpaceMB = -2;
    m.BootInfo->GameName = "Game";
    m.PlayerServices = nullptr;
    const std::string text = m.ToString();
    EXPECT_EQ(text.rfind("QuenmarkManifest { ManifestVersion = 8, GameVersion = , FriendlyGameVersion = , "
                         "RequiredSpaceMB = -2, BootInfo = BootConfig { ExeLocation = , ",
                         0),
              0u);
    EXPECT_NE(text.find("GameName = Game"), std::string::npos);
    EXPECT_NE(text.find(", Config = PackageConfig { PackageIv = "), std::string::npos);
    EXPECT_NE(text.find(", PackageList = PackageCatalog { BaseContent = List<Package>, ExtraContent = List<Package>, "
                        "IsZPWEncrypted = False }"),
              std::string::npos);
    EXPECT_NE(text.find(", BinFileList = List<FileEntry>, PlayerServices =  }"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), " }");
}

} // namespace
} // namespace bs::data
