/*
 * Hands out the entries of a tar stream one by one, each with its data in chunks. The source is
 * wrapped in a read-ahead layer, which feeds the archive parser; the public class only forwards to
 * the implementation. Call NextEntry first, then ReadData until it returns an empty span.
 */
#include "package/tar_reader.hpp"

#include <vector>

#include "archive_input.hpp"
#include "io/read_ahead_source.hpp"

namespace bs::package {
namespace {

constexpr std::size_t ChunkSize = 256 * 1024;

} // namespace

// The type flag decides only for kind Other. A flag without a name is printed as its number, so
// 'D' gives "68"; the unsigned cast keeps flags above 127 from coming out negative.
std::string TarEntryKindName(const TarEntryHeader& header) {
    switch (header.Kind) {
    case TarEntryKind::RegularFile: return "RegularFile";
    case TarEntryKind::Directory: return "Directory";
    case TarEntryKind::HardLink: return "HardLink";
    case TarEntryKind::SymbolicLink: return "SymbolicLink";
    case TarEntryKind::BlockDevice: return "BlockDevice";
    case TarEntryKind::CharacterDevice: return "CharacterDevice";
    case TarEntryKind::Fifo: return "Fifo";
    case TarEntryKind::Other: break;
    }
    switch (header.TypeFlag) {
    case 'M': return "MultiVolume";
    case 'N': return "RenamedOrSymlinked";
    case 'S': return "SparseFile";
    case 'V': return "TapeVolume";
    default: return std::to_string(static_cast<unsigned char>(header.TypeFlag));
    }
}

class TarReader::Impl final {
public:
    Impl(std::unique_ptr<io::ByteSource> source, std::stop_token token)
        : source_(std::move(source), std::move(token)), input_(source_), chunk_(ChunkSize) {}

    std::optional<TarEntryHeader> NextEntry() {
        // Once the end was seen, the parser is not asked again.
        if (ended_) {
            return std::nullopt;
        }
        std::optional<TarEntryHeader> header = input_.Next();
        ended_ = !header;
        // Overwrites what the previous entry left, so its unread data can no longer be returned.
        // Directories, links and devices report no data at all.
        dataLeft_ = header && (header->Kind == TarEntryKind::RegularFile || header->Kind == TarEntryKind::Other);
        sparse_ = header && header->TypeFlag == 'S';
        return header;
    }

    std::span<const std::byte> ReadData() {
        if (!dataLeft_) {
            return {};
        }
        // Sparse data is copied, its holes filled; any other is handed over where it lies.
        const std::span<const std::byte> data =
            sparse_ ? std::span<const std::byte>(chunk_.data(), input_.ReadData(chunk_)) : input_.ReadDataInPlace();
        // An empty result is remembered, so further calls for this entry return empty without
        // touching the parser.
        dataLeft_ = !data.empty();
        return data;
    }

private:
    // Declaration order matters: input_ is constructed from source_ and must be destroyed before
    // it.
    io::ReadAheadSource source_;
    ArchiveInput input_;
    std::vector<std::byte> chunk_;
    bool ended_ = false;
    bool dataLeft_ = false;
    bool sparse_ = false;
};

TarReader::TarReader(std::unique_ptr<io::ByteSource> source, std::stop_token token)
    : impl_(std::make_unique<Impl>(std::move(source), std::move(token))) {}

TarReader::~TarReader() = default;

std::optional<TarEntryHeader> TarReader::NextEntry() { return impl_->NextEntry(); }

std::span<const std::byte> TarReader::ReadData() { return impl_->ReadData(); }

} // namespace bs::package
