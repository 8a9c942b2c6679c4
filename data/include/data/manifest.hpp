/*
 * Defines the tree of records that describes one game build, and for each record a compile-time
 * table of its fields. Each struct passes itself to its Record base and publishes TypeName and
 * Members(), so generic code can walk any of them without a case per type. The root holds its
 * nested records through shared pointers: copying a manifest copies the pointers, and both copies
 * then see a change made to a nested record.
 */
#pragma once
// The manifest of one game build ("GameConfig.pmcf") with its nested records. Plain values held by
// shared reference; a default manifest has no missing text, nested record or list.
#include "data/package.hpp"
#include "data/record.hpp"

namespace bs::data {

struct QuenmarkManifest final : Record<QuenmarkManifest> {
    // How to start the game.
    struct BootConfig final : Record<BootConfig> {
        // The initializer makes this optional text present but empty. Without it the text would
        // start as missing, which has_value() tells apart.
        Text ExeLocation = std::string();
        bool UseBaseFolderForSaves = false;
        Text ExtraArgs = std::string();
        Text GameName = std::string();
        Text WendlockLocation = std::string();
        Text NwjsFolderId = std::string();

        static constexpr std::string_view TypeName = "BootConfig";
        // The names are separate string literals, so renaming a C++ field leaves its listed name
        // unchanged. A new field stays unseen by code that goes through Members() until it gets an
        // entry here.
        static constexpr auto Members() {
            return std::tuple{Member{"ExeLocation", &BootConfig::ExeLocation},
                              Member{"UseBaseFolderForSaves", &BootConfig::UseBaseFolderForSaves},
                              Member{"ExtraArgs", &BootConfig::ExtraArgs},
                              Member{"GameName", &BootConfig::GameName},
                              Member{"WendlockLocation", &BootConfig::WendlockLocation},
                              Member{"NwjsFolderId", &BootConfig::NwjsFolderId}};
        }
    };

    // Package cipher inputs and cache settings. The password is left out of the text form.
    struct PackageConfig final : Record<PackageConfig> {
        Text QuenmarkPassword = std::string();
        Text PackageIv = std::string();
        // Starts as true, unlike the other flags of these records, so a default record is not the
        // same as one with every flag off.
        bool UseTemporaryCache = true;
        Text CacheFolderPath = std::string();
        bool StrictCacheIntegrity = false;

        static constexpr std::string_view TypeName = "PackageConfig";
        static constexpr auto Members() {
            // The `false` is what leaves the password out; another secret added to this table
            // needs the same argument.
            return std::tuple{Member{"QuenmarkPassword", &PackageConfig::QuenmarkPassword, false},
                              Member{"PackageIv", &PackageConfig::PackageIv},
                              Member{"UseTemporaryCache", &PackageConfig::UseTemporaryCache},
                              Member{"CacheFolderPath", &PackageConfig::CacheFolderPath},
                              Member{"StrictCacheIntegrity", &PackageConfig::StrictCacheIntegrity}};
        }
    };

    // Quick load and where the game keeps its saves.
    struct PlayerServicesConfig final : Record<PlayerServicesConfig> {
        bool AllowQuickLoad = false;
        // A plain number with no range check here, so code that reads it must cope with values it
        // does not know.
        std::int32_t SaveFolderLocationBase = 0;
        Text UserFolderRelativeLocation = std::string();
        Text SaveFolderRelativeLocation = std::string();
        Text SaveStorageFolderLocation = std::string();
        Text SaveFileNameFormat = std::string();
        Text SaveFileExtension = std::string();
        bool IsAutoSaveSlotSeparate = false;
        Text AutoSaveFileName = std::string();

        static constexpr std::string_view TypeName = "PlayerServicesConfig";
        static constexpr auto Members() {
            using P = PlayerServicesConfig;
            return std::tuple{Member{"AllowQuickLoad", &P::AllowQuickLoad},
                              Member{"SaveFolderLocationBase", &P::SaveFolderLocationBase},
                              Member{"UserFolderRelativeLocation", &P::UserFolderRelativeLocation},
                              Member{"SaveFolderRelativeLocation", &P::SaveFolderRelativeLocation},
                              Member{"SaveStorageFolderLocation", &P::SaveStorageFolderLocation},
                              Member{"SaveFileNameFormat", &P::SaveFileNameFormat},
                              Member{"SaveFileExtension", &P::SaveFileExtension},
                              Member{"IsAutoSaveSlotSeparate", &P::IsAutoSaveSlotSeparate},
                              Member{"AutoSaveFileName", &P::AutoSaveFileName}};
        }
    };

    // The game's data packages. Each default catalog makes two new lists of its own.
    struct PackageCatalog final : Record<PackageCatalog> {
        // The list fields below have no initializers, so this constructor has to create both
        // lists.
        PackageCatalog();
        ListRef<Package> BaseContent;
        ListRef<Package> ExtraContent;
        bool IsZPWEncrypted = false;

        static constexpr std::string_view TypeName = "PackageCatalog";
        static constexpr auto Members() {
            return std::tuple{Member{"BaseContent", &PackageCatalog::BaseContent},
                              Member{"ExtraContent", &PackageCatalog::ExtraContent},
                              Member{"IsZPWEncrypted", &PackageCatalog::IsZPWEncrypted}};
        }
    };

    // One file of a list; positional record, its members set only by the constructor.
    struct FileEntry final : Record<FileEntry> {
        // There is no default constructor: whoever builds an entry must supply at least a name and
        // a hash. Leaving out `packageId` gives a present, empty text, while passing std::nullopt
        // keeps it missing.
        FileEntry(Text fileName, Text fileHash, Text packageId = std::string())
            : FileName(std::move(fileName)), FileHash(std::move(fileHash)), PackageId(std::move(packageId)) {}

        // Const members rule out assignment, so changing an entry means building a new one. Moving
        // an entry copies its texts, because a const string cannot be moved from.
        const Text FileName;
        // Missing and empty differ here: Utilities::CheckFile returns false for any file when the
        // expected hash is missing.
        const Text FileHash;
        const Text PackageId;

        static constexpr std::string_view TypeName = "FileEntry";
        // FileCatalog lists this same record, so a change to these entries affects the catalog as
        // well as the manifest.
        static constexpr auto Members() {
            return std::tuple{Member{"FileName", &FileEntry::FileName},
                              Member{"FileHash", &FileEntry::FileHash},
                              Member{"PackageId", &FileEntry::PackageId}};
        }
    };

    // Every nested record and the list are new objects of this manifest.
    QuenmarkManifest();

    // Utilities::LoadManifestAsync returns a default manifest in place of null, so 0 here, with
    // empty version texts, can also mean that the reader returned no manifest.
    std::int32_t ManifestVersion = 0;
    Text GameVersion = std::string();
    Text FriendlyGameVersion = std::string();
    std::int64_t RequiredSpaceMB = 0;
    // The constructor fills these pointers, but a JSON document can leave a nested record null.
    // Test the pointer before use, or go through detail::Require, which throws an InvalidDataError
    // naming the missing part.
    std::shared_ptr<BootConfig> BootInfo;
    std::shared_ptr<PackageConfig> Config;
    std::shared_ptr<PackageCatalog> PackageList;
    ListRef<FileEntry> BinFileList;
    std::shared_ptr<PlayerServicesConfig> PlayerServices;

    static constexpr std::string_view TypeName = "QuenmarkManifest";
    static constexpr auto Members() {
        using M = QuenmarkManifest;
        // The nested records are listed as pointers like any other field, and each pointed-to type
        // has a table of its own, so a generic walk can go down level by level.
        return std::tuple{Member{"ManifestVersion", &M::ManifestVersion},
                          Member{"GameVersion", &M::GameVersion},
                          Member{"FriendlyGameVersion", &M::FriendlyGameVersion},
                          Member{"RequiredSpaceMB", &M::RequiredSpaceMB},
                          Member{"BootInfo", &M::BootInfo},
                          Member{"Config", &M::Config},
                          Member{"PackageList", &M::PackageList},
                          Member{"BinFileList", &M::BinFileList},
                          Member{"PlayerServices", &M::PlayerServices}};
    }
};

// The names the rest of the system uses for the nested records.
using BootConfig = QuenmarkManifest::BootConfig;
using PackageConfig = QuenmarkManifest::PackageConfig;
using PlayerServicesConfig = QuenmarkManifest::PlayerServicesConfig;
using PackageCatalog = QuenmarkManifest::PackageCatalog;
using FileEntry = QuenmarkManifest::FileEntry;

} // namespace bs::data
