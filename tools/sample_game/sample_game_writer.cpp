/*
 * Writes a sample game folder from a set of options. The game's files are first staged as plain
 * files, hashed into a catalog and packed into two encrypted packages; then the runtime, an
 * optional bootstrapper, the splash picture and the saves are put beside them. The order carries
 * the hashes: the catalog must exist before the core package is packed, and program files must be
 * in place before they are hashed. The manifest comes last, as it lists those hashes and holds the
 * password and IV the packages were written with.
 */
#include "sample_game_writer.hpp"

#include "png_writer.hpp"
#include "tools/package_writer.hpp"
#include "tools/metadata_writer.hpp"

#include "data/pellmoor_utilities.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace bs::tools {
namespace {

// Used both to encrypt the packages and as values in the manifest. The two uses must agree, or a
// reader of the manifest would derive the wrong key.
constexpr const char* kPackagePassword = "sample package password";
constexpr const char* kPackageIv = "sample package iv";

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    WriteRawFile(path, text);
}

// The standard fixes the generator's sequence, so a seed gives the same bytes everywhere. They
// hardly compress, which keeps the package about as large as the data put in.
std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

void StageCore(const fs::path& dir) {
    WriteText(dir / "package.json", R"({"name":"sample-game","main":"index.html"})");
    WriteText(dir / "index.html", "<!doctype html><title>Sample Game</title><script src=\"js/main.js\"></script>\n");
    WriteText(dir / "js/main.js", "console.log('The sample game runs.');\n");
}

void StageContent(const fs::path& dir, std::int64_t revision, const fs::path& extra) {
    // The revision is part of the data, so a new one changes this file's hash in the catalog as
    // well as the package version.
    WriteText(dir / "data/System.json", "{\"gameTitle\":\"Sample Game\",\"revision\":" + std::to_string(revision) + "}");
    WriteText(dir / "data/Map001.json", "{\"width\":17,\"height\":13,\"events\":[]}");
    WriteText(dir / "audio/theme.ogg", Noise(256 * 1024, 7));
    // WritePng opens its file without creating folders, so the folder must exist first.
    fs::create_directories(dir / "img");
    WritePng(dir / "img/Title.png", 64, 36, SplashPicture(64, 36));
    if (extra.empty()) return;
    for (const auto& e : fs::recursive_directory_iterator(extra)) {
        if (!e.is_regular_file()) continue;
        // Keeps the path below the given folder: "a/b.bin" in it is staged as "extra/a/b.bin".
        const fs::path to = dir / "extra" / fs::relative(e.path(), extra);
        fs::create_directories(to.parent_path());
        std::error_code ec;
        // A link spares copying large data but fails across volumes, where the copy below takes
        // over. A linked file shares its content with the source, so staged files must not be
        // altered in place; deleting the staging folder removes only the link.
        fs::create_hard_link(e.path(), to, ec);
        if (ec) fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
}

// Every regular file below `dir`, as "/"-separated names relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).generic_string());
    // Iteration order is undefined; sorting gives the catalog a stable order.
    std::sort(names.begin(), names.end());
    return names;
}

// The name is recorded as given, while the file is only read for its hash. Program files pass an
// empty package id, as they belong to no package.
Json Entry(const std::string& name, const fs::path& file, const std::string& packageId) {
    return Json{{"fileName", name}, {"fileHash", data::PellmoorUtilities::CalcHash(file)}, {"packageId", packageId}};
}

void WriteCatalog(const fs::path& core, const fs::path& content) {
    Json list = Json::array();
    for (const auto& [dir, id] : {std::pair{core, "core"}, std::pair{content, "content"}})
        for (const auto& name : FilesBelow(dir)) list.push_back(Entry(name, dir / name, id));
    // Written only after both folders are listed, so the catalog has no entry for itself. It lies
    // in the core folder and is therefore packed with it.
    WriteEncryptedCatalog(core / "FileCatalog.pmfc2", Json{{"catalog", list}}.dump());
}

void WriteSaves(const fs::path& saves) {
    fs::create_directories(saves);
    const auto now = fs::file_time_type::clock::now();
    WriteRawFile(saves / "file1.rpgsave", "slot one");
    WriteRawFile(saves / "file2.rpgsave", "slot two");
    // The times are set after the writing, which would otherwise reset them. They lie an hour
    // apart, so the second save is clearly the newer one.
    fs::last_write_time(saves / "file1.rpgsave", now - std::chrono::hours(2));
    fs::last_write_time(saves / "file2.rpgsave", now - std::chrono::hours(1));
}

Json Package(const char* id, const char* location, std::int64_t version) {
    return Json{{"packageId", id}, {"packageLocation", location}, {"packageVersion", version}};
}

// Copies what lies in `from` into `to`, replacing files of the same name. (MinGW's std::filesystem::copy
// takes any two folders of one drive for the same folder, as the system reports no file ids there.)
void CopyFolderContents(const fs::path& from, const fs::path& to) {
    // A folder is visited before its contents, so each target folder exists by the time files are
    // copied into it.
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(target);
        else
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

// Puts the options and the finished file list into the manifest's structure. The revision appears
// three ways: 3 gives "1.0.3", "Sample 1.3" and package version 3. Json::array is spelt out
// because a bare empty brace list would become null instead of an empty array.
Json Manifest(const SampleGameOptions& o, const Json& binFiles) {
    return Json{
        {"manifestVersion", o.ManifestVersion},
        {"gameVersion", "1.0." + std::to_string(o.Revision)},
        {"friendlyGameVersion", "Sample 1." + std::to_string(o.Revision)},
        {"requiredSpaceMB", o.RequiredSpaceMB},
        // The location names the game without an extension: the bootstrapper adds ".exe" on Windows.
        {"bootInfo", {{"exeLocation", kSampleRuntimeName}, {"useBaseFolderForSaves", true},
                      {"extraArgs", o.ExtraArgs}, {"gameName", o.GameName},
                      {"wendlockLocation", ""}, {"nwjsFolderId", "sample-game"}}},
        {"config", {{"quenmarkPassword", kPackagePassword}, {"packageIv", kPackageIv},
                    {"useTemporaryCache", o.TemporaryCache}, {"cacheFolderPath", o.CacheFolderPath},
                    {"strictCacheIntegrity", o.StrictCacheIntegrity}}},
        {"packageList", {{"baseContent", Json::array({Package("core", kSamplePackageCore, o.Revision),
                                                      Package("content", kSamplePackageContent, o.Revision)})},
                         {"extraContent", Json::array()}, {"isZPWEncrypted", true}}},
        {"binFileList", binFiles},
        {"playerServices", {{"allowQuickLoad", true}, {"saveFolderLocationBase", 0},
                            {"userFolderRelativeLocation", ""}, {"saveFolderRelativeLocation", "UserData"},
                            {"saveStorageFolderLocation", "save"}, {"saveFileNameFormat", "file"},
                            {"saveFileExtension", "rpgsave"}, {"isAutoSaveSlotSeparate", false},
                            {"autoSaveFileName", ""}}},
    };
}

} // namespace

void WriteSampleGame(const SampleGameOptions& o) {
    const fs::path out = o.OutDir;
    fs::create_directories(out / "Packages");
    const fs::path staging = out / ".staging";
    // Clears what an interrupted run may have left, as the catalog and the packages take in every
    // file they find here.
    fs::remove_all(staging);
    StageCore(staging / "core");
    StageContent(staging / "content", o.Revision, o.ExtraData);
    // Needs both folders complete, and must run before the core folder is packed.
    WriteCatalog(staging / "core", staging / "content");
    WritePackageFromFolder(staging / "core", out / kSamplePackageCore, kPackagePassword, kPackageIv);
    WritePackageFromFolder(staging / "content", out / kSamplePackageContent, kPackagePassword, kPackageIv);
    fs::remove_all(staging);

    // The stand-in game keeps its own extension: "sample_game_runtime.exe" in the Windows build.
    const std::string runtimeName = std::string(kSampleRuntimeName) + o.Runtime.extension().string();
    fs::copy_file(o.Runtime, out / runtimeName, fs::copy_options::overwrite_existing);
    // With the folder option, the bootstrapper comes along as one of the files in its own folder,
    // so it needs no copy of its own.
    if (!o.Bootstrapper.empty() && o.BootstrapperFolder)
        CopyFolderContents(o.Bootstrapper.parent_path(), out);
    else if (!o.Bootstrapper.empty())
        fs::copy_file(o.Bootstrapper, out / o.Bootstrapper.filename(), fs::copy_options::overwrite_existing);
    // Hashes the copy in the output folder, after the bootstrapper's files, which may replace
    // files of the same name.
    Json binFiles = Json::array({Entry(runtimeName, out / runtimeName, "")});
    fs::create_directories(out / "BootAssets");
    if (o.Splash) {
        WritePng(out / "BootAssets/SplashImage.png", 640, 360, SplashPicture(640, 360));
        binFiles.push_back(Entry("BootAssets/SplashImage.png", out / "BootAssets/SplashImage.png", ""));
    } else {
        // Drops the picture of an earlier run into the same folder, which the new manifest would
        // not list. A file that is not there is no error.
        fs::remove(out / "BootAssets/SplashImage.png");
    }
    WriteSaves(out / "UserData/save");
    // Comes after the last addition to binFiles, since the list is copied into the manifest as it
    // stands.
    WriteEncryptedManifest(out / "GameConfig.pmcf", Manifest(o, binFiles).dump());
}

} // namespace bs::tools
