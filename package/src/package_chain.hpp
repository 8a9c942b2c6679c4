#pragma once
// Opens a package file as its tar stream: file, then decryption when the password is not blank,
// then Brotli. The returned source owns the whole chain.
#include <filesystem>
#include <memory>
#include <string>

#include "package/byte_source.hpp"

namespace bs::package {

std::unique_ptr<ByteSource> OpenPackage(const std::filesystem::path& packageFile, const std::string& password,
                                        const std::string& ivString);

// A non-owning view of a source the caller keeps alive.
class BorrowedSource final : public ByteSource {
public:
    explicit BorrowedSource(ByteSource& inner) : inner_(inner) {}
    std::size_t Read(std::span<std::byte> buffer) override { return inner_.Read(buffer); }

private:
    ByteSource& inner_;
};

} // namespace bs::package
