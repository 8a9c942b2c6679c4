/*
 * Turns tar entries or a whole folder into a package file held in memory until the last step.
 * WritePackageFromFolder gathers the files into entries and hands them to WritePackage, which
 * passes tar bytes through Brotli and then, unless the password is blank, through AES-256-CBC.
 * Compression has to come first, since encrypted bytes no longer compress. Key and IV come from
 * the two strings alone and nothing about them is stored in the output, so a reader needs the same
 * strings. A failed compression, encryption or file write throws std::runtime_error.
 */
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "common/text.hpp"
#include "tools/package_writer.hpp"

namespace bs::tools {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::string BrotliCompress(std::string_view data, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 1024, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which the
    // resize below relies on.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

// Yields a stream that lacks its final block: a decoder gets all of the data and then still waits
// for more input.
std::string BrotliCompressUnfinished(std::string_view data) {
    BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) {
        throw std::runtime_error("brotli encoder could not be created");
    }
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 1024, '\0');
    std::size_t availableIn = data.size();
    const auto* nextIn = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t availableOut = out.size();
    auto* nextOut = reinterpret_cast<std::uint8_t*>(out.data());
    bool ok = true;
    do { // flushed, so every byte can be decoded, but never finished
        // Each call advances both pointers and lowers both counts. One call may leave input unread
        // or output pending, so the loop runs until neither remains.
        ok = BrotliEncoderCompressStream(state, BROTLI_OPERATION_FLUSH, &availableIn, &nextIn, &availableOut, &nextOut,
                                         nullptr) != 0;
    } while (ok && (availableIn > 0 || BrotliEncoderHasMoreOutput(state)));
    // Destroyed before the result is checked, so that the throw below does not leak the encoder.
    BrotliEncoderDestroyInstance(state);
    if (!ok) {
        throw std::runtime_error("brotli compression failed");
    }
    // availableOut is the unused rest of the buffer, so the difference is what was written.
    out.resize(out.size() - availableOut);
    return out;
}

// Stretches each string with PBKDF2-HMAC-SHA512 over 50000 rounds, into 32 bytes of key and 16
// bytes of IV. The key's salt is the SHA-512 of the password itself, so equal inputs give equal
// results.
void DerivePackageKey(const std::string& password, const std::string& ivString, std::uint8_t key[32],
                      std::uint8_t iv[16]) {
    unsigned char keySalt[64];
    unsigned char ivSalt[64];
    SHA512(reinterpret_cast<const unsigned char*>(password.data()), password.size(), keySalt);
    if (IsBlank(ivString)) {
        // Only the salt changes for a blank IV string: it becomes the hash of the key's salt and
        // so depends on the password.
        SHA512(keySalt, sizeof keySalt, ivSalt);
    } else {
        SHA512(reinterpret_cast<const unsigned char*>(ivString.data()), ivString.size(), ivSalt);
    }
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), keySalt, 64, 50000, EVP_sha512(), 32,
                          key) != 1 ||
        PKCS5_PBKDF2_HMAC(ivString.data(), static_cast<int>(ivString.size()), ivSalt, 64, 50000, EVP_sha512(), 16,
                          iv) != 1) {
        throw std::runtime_error("key derivation failed");
    }
}

std::string Encrypt(std::string_view data, const std::string& password, const std::string& ivString) {
    std::uint8_t key[32];
    std::uint8_t iv[16];
    DerivePackageKey(password, ivString, key, iv);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // CBC padding adds 1 to 16 bytes, so 32 spare bytes are enough: 100 bytes become 112, and 96
    // also become 112.
    std::string out(data.size() + 32, '\0');
    int n = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The calls must run in this order, and the first failure skips the rest. Update writes the
    // full blocks and Final puts the padded last one behind them: for 100 bytes n is 96 and tail
    // is 16.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + n, &tail) != 1) {
        throw std::runtime_error("encryption failed");
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

std::string PackageBytes(std::string_view tar, const std::string& password, const std::string& ivString) {
    std::string compressed = BrotliCompress(tar);
    return IsBlank(password) ? compressed : Encrypt(compressed, password, ivString);
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened, since writing to such a stream leaves it in a
    // failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + Utf8FromPath(file));
    }
}

void WritePackage(const std::vector<TarEntrySpec>& entries, const fs::path& packageFile, const std::string& password,
                  const std::string& ivString, TarFormat format) {
    WriteFile(packageFile, PackageBytes(TarBytes(entries, format), password, ivString));
}

void WritePackageFromFolder(const fs::path& folder, const fs::path& packageFile, const std::string& password,
                            const std::string& ivString) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Folders get no entries of their own, so an empty folder leaves no trace in the package.
        if (item.is_regular_file()) {
            files.push_back(item.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the entry order depend on the paths
    // alone.
    std::sort(files.begin(), files.end());
    std::vector<TarEntrySpec> entries;
    for (const fs::path& file : files) {
        TarEntrySpec entry;
        entry.Name = fs::relative(file, folder).generic_string();
        entry.Data = ReadAll(file);
        const auto time = fs::last_write_time(file);
        // Tar headers count seconds from the Unix epoch, while file_clock may use another one,
        // hence the conversion first.
        entry.ModificationTime = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
        entries.push_back(std::move(entry));
    }
    WritePackage(entries, packageFile, password, ivString);
}

} // namespace bs::tools
