#pragma once
// Test and benchmark support: writes tar archives in each header form and packages made from them
// (tar, Brotli, optionally AES-256-CBC with the package key derivation), including hostile ones.
// Never part of the shipped program. Functions throw std::runtime_error on failure.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bs::tools {

enum class TarFormat { Ustar, Pax, Gnu, V7 };

struct TarEntrySpec {
    std::string Name;                       // written as given (no clean-up: hostile names stay)
    char Type = '0';                        // tar type flag: '0', '\0', '5', '1', '2', '3', '4', '6', '7', ...
    std::string Data;                       // the entry's data (regular files)
    std::string LinkName;                   // for links
    std::int64_t ModificationTime = 1700000000;
    unsigned Mode = 0644;
    std::optional<std::uint64_t> DeclaredSize; // size field to write instead of Data.size()
};

// Builds tar bytes entry by entry.
class TarWriter final {
public:
    explicit TarWriter(TarFormat format) : format_(format) {}
    // Long or non-ASCII names use the form's own mechanism: PAX "path" records, GNU "L"/"K"
    // entries, ustar prefix; V7 and ustar throw when the name does not fit.
    TarWriter& Add(const TarEntrySpec& entry);
    TarWriter& AddPaxGlobal(const std::vector<std::pair<std::string, std::string>>& records);
    // A PAX extended header with the given raw record text before the next entry.
    TarWriter& AddRawPaxHeader(const std::string& records);
    // A GNU 'L' entry naming the next entry.
    TarWriter& AddLongName(const std::string& name);
    TarWriter& AddRaw(std::string_view bytes);
    // The end-of-archive blocks (two by default).
    TarWriter& End(int zeroBlocks = 2);
    const std::string& Bytes() const noexcept { return out_; }

private:
    void Header(const std::string& name, char type, std::uint64_t size, const TarEntrySpec& entry,
                const std::string& linkName, const std::string& prefix);
    void Data(std::string_view data);

    TarFormat format_;
    std::string out_;
};

// One PAX record, "<length> <key>=<value>\n".
std::string PaxRecord(const std::string& key, const std::string& value);

// Shorthands for the common entries.
TarEntrySpec FileEntry(std::string name, std::string data, std::int64_t modificationTime = 1700000000);
TarEntrySpec FolderEntry(std::string name);

std::string TarBytes(const std::vector<TarEntrySpec>& entries, TarFormat format = TarFormat::Pax);

// Brotli of `data` (one stream).
std::string BrotliCompress(std::string_view data, int quality = 5);
// A Brotli stream that holds every byte of `data` but is never finished (no last meta-block).
std::string BrotliCompressUnfinished(std::string_view data);
// Key and IV of the package cipher, derived as the package format defines.
void DerivePackageKey(const std::string& password, const std::string& ivString, std::uint8_t key[32],
                      std::uint8_t iv[16]);
// AES-256-CBC with PKCS #7 padding under the derived key and IV.
std::string Encrypt(std::string_view data, const std::string& password, const std::string& ivString);
// Brotli, then encryption when `password` is not blank (white space only counts as blank).
std::string PackageBytes(std::string_view tar, const std::string& password, const std::string& ivString);

void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// A package holding `entries`.
void WritePackage(const std::vector<TarEntrySpec>& entries, const std::filesystem::path& packageFile,
                  const std::string& password = {}, const std::string& ivString = {},
                  TarFormat format = TarFormat::Pax);
// A package of every regular file below `folder`, named by its path relative to the folder with
// "/" separators, in sorted order.
void WritePackageFromFolder(const std::filesystem::path& folder, const std::filesystem::path& packageFile,
                            const std::string& password = {}, const std::string& ivString = {});

} // namespace bs::tools
