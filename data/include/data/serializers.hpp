#pragma once
// JSON forms of the three metadata documents: the manifest, the file catalog and the installed-
// package list. Reading is strict (exact keys, last duplicate wins, unknown keys skipped whole,
// integer-only numbers in range, nulls only for texts, records and lists, BOM skipped, depth
// limit 64); writing gives compact one-line text. The instances keep no state: any number of
// threads may read and write at once.
#include "io/byte_source.hpp"
#include "data/catalog.hpp"
#include "data/manifest.hpp"
#include "common/errors.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>

namespace bs::data {

// A document that does not fit its record. what() names the JSON path and position; the parts are
// also kept. Line and byte-in-line positions count from 0.
class JsonReadError final : public JsonError {
public:
    JsonReadError(const std::string& what, std::string path, std::int64_t line, std::int64_t bytePositionInLine)
        : JsonError(what), path_(std::move(path)), line_(line), byte_(bytePositionInLine) {}
    const std::string& Path() const noexcept { return path_; }
    std::int64_t LineNumber() const noexcept { return line_; }
    std::int64_t BytePositionInLine() const noexcept { return byte_; }

private:
    std::string path_;
    std::int64_t line_;
    std::int64_t byte_;
};

// Each Read() consumes the source to its end and returns the root record, or null for the document
// `null`; it throws JsonReadError for a document that does not fit, bs::CancelledError when
// `stop` is requested, and passes the source's own errors through unchanged. Write() emits the
// exact compact text (a null record as `null`).
template <class Root> class DocumentSerializer {
public:
    std::shared_ptr<Root> Read(io::ByteSource& source, std::stop_token stop = {}) const;
    std::shared_ptr<Root> Read(std::istream& in, std::stop_token stop = {}) const;
    std::shared_ptr<Root> Read(std::string_view bytes, std::stop_token stop = {}) const;

    void Write(std::ostream& out, const std::shared_ptr<Root>& record, std::stop_token stop = {}) const;
    std::string Write(const std::shared_ptr<Root>& record) const;

protected:
    DocumentSerializer() = default;
};

// "GameConfig.pmcf" content.
class ManifestSerializer final : public DocumentSerializer<QuenmarkManifest> {
public:
    static const ManifestSerializer& Default();
};

// "FileCatalog.pmfc2" content.
class FileListSerializer final : public DocumentSerializer<FileCatalog> {
public:
    static const FileListSerializer& Default();
};

// "InstalledPackagesList.json".
class VersionListSerializer final : public DocumentSerializer<VersionList> {
public:
    static const VersionListSerializer& Default();
};

extern template class DocumentSerializer<QuenmarkManifest>;
extern template class DocumentSerializer<FileCatalog>;
extern template class DocumentSerializer<VersionList>;

} // namespace bs::data
