#pragma once
// Opens a package file as its tar stream: file, then decryption when the password is not blank
// (reading and decrypting ahead on a thread of their own), then Brotli. The returned source owns
// the whole chain. Whatever follows the Brotli stream's end, the cipher's padding among them, is
// never checked: decryption may read ahead into it, but its errors are never raised.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "io/byte_source.hpp"
#include "package/aes_cipher.hpp"

namespace bs::package {

// The cipher the password and IV string derive; none when the password is blank (a plain package).
std::optional<AesCipher> PackageCipher(const std::string& password, const std::string& ivString);

// `cipher` is null for a plain package.
std::unique_ptr<io::ByteSource> OpenPackage(const std::filesystem::path& packageFile, const AesCipher* cipher);

} // namespace bs::package
