#include "archive_input.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/errors.hpp"
#include "entry_name.hpp"
#include "pax_path.hpp"

namespace bs::package {
namespace {

constexpr const char* EndOfStream = "Unable to read beyond the end of the stream.";
constexpr std::size_t TypeFlagOffset = 156;

// Type flags the package rules name; libarchive reads every other one as a regular file.
bool IsNamedTypeFlag(char flag) {
    return flag == '\0' || (flag >= '0' && flag <= '7') || flag == 'D';
}

TarEntryKind KindOf(archive_entry* entry, char flag) {
    if (!IsNamedTypeFlag(flag)) {
        return TarEntryKind::Other;
    }
    // On Windows libarchive keeps a PAX target in wide form, whose narrow form the locale may not
    // hold: either form marks a hard link.
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_hardlink_w(entry) != nullptr) {
        return TarEntryKind::HardLink;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return TarEntryKind::RegularFile;
    case AE_IFDIR: return TarEntryKind::Directory;
    case AE_IFLNK: return TarEntryKind::SymbolicLink;
    case AE_IFBLK: return TarEntryKind::BlockDevice;
    case AE_IFCHR: return TarEntryKind::CharacterDevice;
    case AE_IFIFO: return TarEntryKind::Fifo;
    default: return TarEntryKind::Other;
    }
}

} // namespace

ArchiveInput::ArchiveInput(io::ReadAheadSource& source) : source_(source), archive_(archive_read_new()) {
    if (archive_ == nullptr) {
        throw std::bad_alloc();
    }
    const platform::ArchiveLocale::Scope locale(locale_);
    archive_read_support_format_tar(archive_);
}

ArchiveInput::~ArchiveInput() { archive_read_free(archive_); }

la_ssize_t ArchiveInput::ReadCallback(struct archive* a, void* self, const void** out) {
    auto* me = static_cast<ArchiveInput*>(self);
    try {
        // The block given up now may hold the start of the header run being read, or of the next
        // one: what libarchive has not consumed yet is kept.
        const la_int64_t consumed = std::max<la_int64_t>(archive_filter_bytes(a, 0), 0);
        me->handed_.KeepFrom(me->headerStart_.value_or(static_cast<std::uint64_t>(consumed)));
        const std::span<const std::byte> block = me->source_.NextBlock();
        *out = block.data();
        me->sourceEnded_ = block.empty();
        me->handed_.Hand(block);
        me->KeepTail(block);
        return static_cast<la_ssize_t>(block.size());
    } catch (...) {
        me->sourceError_ = std::current_exception();
        archive_set_error(a, EIO, "source error");
        return -1;
    }
}

void ArchiveInput::KeepTail(std::span<const std::byte> block) {
    const std::size_t take = std::min(block.size(), tail_.size());
    std::copy(tail_.begin() + static_cast<std::ptrdiff_t>(take), tail_.end(), tail_.begin());
    std::copy(block.end() - static_cast<std::ptrdiff_t>(take), block.end(), tail_.end() - static_cast<std::ptrdiff_t>(take));
}

bool ArchiveInput::AllConsumedAtTheEnd() const {
    return sourceEnded_ && !sourceError_ && static_cast<std::uint64_t>(archive_filter_bytes(archive_, 0)) == handed_.Delivered();
}

bool ArchiveInput::EndBlockConsumed(std::int64_t headerStart) const {
    const std::int64_t consumed = archive_filter_bytes(archive_, 0);
    if (consumed == headerStart) {
        return false; // nothing read: the data stopped at a header boundary
    }
    // libarchive reports the end with bytes left unread only after a zero block; when it consumed
    // everything it was given, the last block it consumed tells an end block from a header that
    // simply had nothing after it.
    if (static_cast<std::uint64_t>(consumed) < handed_.Delivered()) {
        return true;
    }
    return handed_.Delivered() >= tail_.size() &&
           std::all_of(tail_.begin(), tail_.end(), [](std::byte b) { return b == std::byte{0}; });
}

char ArchiveInput::TypeFlag(archive_entry* entry) const {
    // libarchive keeps no type flag, but it has just consumed the entry's header block, which
    // lies whole in the block last handed to it (blocks are whole numbers of 512-byte records).
    const auto end = static_cast<std::uint64_t>(archive_filter_bytes(archive_, 0));
    const std::uint64_t blockStart = handed_.BlockStart();
    if (end >= blockStart + 512 && end <= handed_.Delivered()) {
        return static_cast<char>(handed_.Block()[end - 512 - blockStart + TypeFlagOffset]);
    }
    return archive_entry_filetype(entry) == AE_IFDIR ? '5' : '0'; // not reached: trust libarchive
}

void ArchiveInput::Fail() {
    if (sourceError_) {
        std::rethrow_exception(sourceError_);
    }
    const char* message = archive_error_string(archive_);
    const std::string text = message != nullptr ? message : "Damaged tar archive";
    // Data that ends inside an entry, or after a header that only describes the next one.
    if (text.find("Truncated") != std::string::npos || AllConsumedAtTheEnd()) {
        throw InvalidDataError(EndOfStream);
    }
    throw InvalidDataError(text);
}

std::optional<TarEntryHeader> ArchiveInput::Next() {
    const platform::ArchiveLocale::Scope locale(locale_);
    if (!opened_) {
        if (archive_read_open(archive_, this, nullptr, &ArchiveInput::ReadCallback, nullptr) != ARCHIVE_OK) {
            if (!sourceError_ && handed_.Delivered() < 512) {
                throw InvalidDataError(EndOfStream); // not even one whole header block
            }
            Fail();
        }
        opened_ = true;
    } else if (archive_read_data_skip(archive_) != ARCHIVE_OK) {
        Fail();
    }
    // A stream that simply stops at a header boundary is reported by libarchive as a clean end;
    // only a consumed end-of-archive block makes it one.
    const la_int64_t before = archive_filter_bytes(archive_, 0);
    archive_entry* entry = nullptr;
    headerStart_ = static_cast<std::uint64_t>(before);
    const int result = archive_read_next_header(archive_, &entry);
    headerStart_.reset();
    if (result == ARCHIVE_EOF) {
        // The archive ends at its first zero block; an error met while libarchive looked past it
        // for a second one belongs to what follows the archive and is never reported.
        if (EndBlockConsumed(before)) {
            return std::nullopt;
        }
        if (sourceError_) {
            std::rethrow_exception(sourceError_);
        }
        throw InvalidDataError(EndOfStream);
    }
    if (result != ARCHIVE_OK) {
        Fail();
    }
    const auto end = static_cast<std::uint64_t>(archive_filter_bytes(archive_, 0));
    std::optional<std::string> name = EntryName(entry, PaxPath(handed_.Range(static_cast<std::uint64_t>(before), end)));
    if (!name) {
        throw InvalidDataError("The entry name is not valid UTF-8.");
    }
    TarEntryHeader header;
    header.Name = std::move(*name);
    // Sparse data (GNU 'S' entries, or sparse records in PAX headers) is stored in a form the
    // package rules do not read; libarchive would expand it. Such an entry counts as sparse.
    header.TypeFlag = archive_entry_sparse_count(entry) > 0 ? 'S' : TypeFlag(entry);
    header.Kind = KindOf(entry, header.TypeFlag);
    header.Size = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                      ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    if (header.Kind != TarEntryKind::RegularFile && header.Kind != TarEntryKind::Other) {
        header.Size = 0;
    }
    header.ModificationTime = archive_entry_mtime(entry);
    header.ModificationNanoseconds = static_cast<std::uint32_t>(archive_entry_mtime_nsec(entry));
    return header;
}

std::span<const std::byte> ArchiveInput::ReadDataInPlace() {
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(archive_, &data, &size, &offset);
    if (result == ARCHIVE_EOF) {
        return {};
    }
    if (result != ARCHIVE_OK) {
        Fail();
    }
    return {static_cast<const std::byte*>(data), size};
}

std::size_t ArchiveInput::ReadData(std::span<std::byte> buffer) {
    const la_ssize_t n = archive_read_data(archive_, buffer.data(), buffer.size());
    if (n < 0) {
        Fail();
    }
    return static_cast<std::size_t>(n);
}

} // namespace bs::package
