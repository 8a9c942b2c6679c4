/*
 * Builds a tar archive in memory, each entry being a 512-byte header followed by data padded to
 * full blocks. Add chooses by format how to keep a name that the 100-byte field cannot hold: a pax
 * record, a GNU long-name entry, or a split into prefix and name. Such helper entries must
 * directly precede the entry they describe, because readers apply them to the next one. Everything
 * is appended to out_ in call order, so End belongs last; TarBytes runs the whole sequence.
 */
#include <cstring>
#include <stdexcept>

#include "tools/package_writer.hpp"

namespace bs::tools {
namespace {

constexpr std::size_t Block = 512;

void PutOctal(char* field, std::size_t width, std::uint64_t value) {
    // width - 1 digits and a NUL; larger values in the base-256 form.
    std::uint64_t limit = 1;
    // Ends at 8^(width - 1): 2097152 for a field of 8 and 8589934592 (8 GiB) for one of 12.
    for (std::size_t i = 0; i + 1 < width; ++i) {
        limit *= 8;
    }
    if (value >= limit) {
        std::memset(field, 0, width);
        // The set top bit marks the base-256 form. The value follows big-endian from the field's
        // end, and the loop stops before index 0 to keep the mark: 8 GiB in 12 bytes puts a 2 in
        // field[7].
        field[0] = static_cast<char>(0x80);
        for (std::size_t i = width - 1; i > 0 && value != 0; --i, value >>= 8) {
            field[i] = static_cast<char>(value & 0xff);
        }
        return;
    }
    // Fills from the last digit backwards, with leading zeros: mode 0644 in 8 bytes becomes
    // "0000644".
    for (std::size_t i = width - 1; i-- > 0; value /= 8) {
        field[i] = static_cast<char>('0' + (value % 8));
    }
    field[width - 1] = '\0';
}

// Cuts longer text and writes no NUL of its own; shorter text ends at the zeros already in the
// header. Names must therefore be checked for length before they get here.
void PutText(char* field, std::size_t width, const std::string& text) {
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

bool IsAscii(const std::string& text) {
    // The unsigned type matters: as a signed char, a byte above 0x7F would be negative and pass
    // the test.
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string PaxRecord(const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    // The length counts its own digits, so it is searched upwards from one digit. A body of 98
    // bytes tries 99 and 100, then settles on 101 (3 + 98).
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) {
        ++length;
    }
    return std::to_string(length) + body;
}

void TarWriter::Data(std::string_view data) {
    out_.append(data);
    // The outer modulo keeps full blocks unpadded: 512 bytes get 0 zeros, 513 get 511, and empty
    // data adds nothing.
    out_.append((Block - data.size() % Block) % Block, '\0');
}

void TarWriter::Header(const std::string& name, char type, std::uint64_t size, const TarEntrySpec& entry,
                       const std::string& linkName, const std::string& prefix) {
    char h[Block] = {};
    PutText(h, 100, name);
    PutOctal(h + 100, 8, entry.Mode);
    PutOctal(h + 108, 8, 0);
    PutOctal(h + 116, 8, 0);
    PutOctal(h + 124, 12, size);
    // Times before 1970 become 0, as a negative number would turn into a huge unsigned one.
    PutOctal(h + 136, 12, static_cast<std::uint64_t>(std::max<std::int64_t>(entry.ModificationTime, 0)));
    h[156] = type;
    PutText(h + 157, 100, linkName);
    if (format_ == TarFormat::Gnu) {
        // GNU fills magic and version as one 8-byte text, its NUL included; V7 leaves the area
        // zero. Only the remaining formats store the prefix.
        std::memcpy(h + 257, "ustar  ", 8);
    } else if (format_ != TarFormat::V7) {
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        PutText(h + 345, 155, prefix);
    }
    // The checksum is defined with its own field read as spaces, so these must be in place before
    // summing.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) {
        sum += c;
    }
    // Six digits and a NUL, leaving the eighth byte a space. The sum is at most 512 * 255 =
    // 130560, which six octal digits hold.
    PutOctal(h + 148, 7, sum);
    h[155] = ' ';
    out_.append(h, Block);
}

TarWriter& TarWriter::Add(const TarEntrySpec& entry) {
    // A declared size changes only the header; the data written below stays entry.Data in full.
    const std::uint64_t size = entry.DeclaredSize.value_or(entry.Data.size());
    std::string name = entry.Name;
    std::string prefix;
    const bool fits = name.size() <= 100 && entry.LinkName.size() <= 100;
    if (format_ == TarFormat::Pax && (!fits || !IsAscii(name) || !IsAscii(entry.LinkName))) {
        std::string records = PaxRecord("path", name);
        if (!entry.LinkName.empty()) {
            records += PaxRecord("linkpath", entry.LinkName);
        }
        AddRawPaxHeader(records);
        name = "PaxHeaders/" + std::to_string(out_.size());
    } else if (format_ == TarFormat::Gnu && !fits) {
        TarEntrySpec meta;
        if (entry.LinkName.size() > 100) {
            // The size counts the NUL that is appended to the name in the data.
            Header("././@LongLink", 'K', entry.LinkName.size() + 1, meta, {}, {});
            Data(entry.LinkName + '\0');
        }
        if (name.size() > 100) {
            AddLongName(name);
        }
        name = name.substr(0, 100);
    } else if (!fits) {
        // The prefix field holds 155 bytes, so the last slash at or before index 155 is the cut.
        // The slash itself is dropped, as readers put it back: 120 bytes with the last slash at 40
        // give a prefix of 40 and a name of 79.
        const std::size_t cut = name.rfind('/', 155);
        if (format_ == TarFormat::V7 || cut == std::string::npos || name.size() - cut - 1 > 100 ||
            entry.LinkName.size() > 100) {
            throw std::runtime_error("tar name does not fit this header form: " + name);
        }
        prefix = name.substr(0, cut);
        name = name.substr(cut + 1);
    }
    Header(name, entry.Type, size, entry, entry.LinkName.substr(0, std::min<std::size_t>(100, entry.LinkName.size())),
           prefix);
    Data(entry.Data);
    return *this;
}

TarWriter& TarWriter::AddRawPaxHeader(const std::string& records) {
    TarEntrySpec meta;
    Header("PaxHeaders/x", 'x', records.size(), meta, {}, {});
    Data(records);
    return *this;
}

TarWriter& TarWriter::AddLongName(const std::string& name) {
    TarEntrySpec meta;
    Header("././@LongLink", 'L', name.size() + 1, meta, {}, {});
    Data(name + '\0');
    return *this;
}

// Type 'g' records apply to the entries that follow, not just to the next one.
TarWriter& TarWriter::AddPaxGlobal(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string text;
    for (const auto& [key, value] : records) {
        text += PaxRecord(key, value);
    }
    TarEntrySpec meta;
    Header("GlobalHead.0", 'g', text.size(), meta, {}, {});
    Data(text);
    return *this;
}

TarWriter& TarWriter::AddRaw(std::string_view bytes) {
    out_.append(bytes);
    return *this;
}

TarWriter& TarWriter::End(int zeroBlocks) {
    // Readers take two zero blocks as the archive's end; passing 0 leaves the archive without that
    // mark.
    out_.append(Block * static_cast<std::size_t>(zeroBlocks), '\0');
    return *this;
}

TarEntrySpec FileEntry(std::string name, std::string data, std::int64_t modificationTime) {
    TarEntrySpec entry;
    entry.Name = std::move(name);
    entry.Data = std::move(data);
    entry.ModificationTime = modificationTime;
    return entry;
}

TarEntrySpec FolderEntry(std::string name) {
    TarEntrySpec entry;
    entry.Name = std::move(name);
    entry.Type = '5';
    entry.Mode = 0755;
    return entry;
}

std::string TarBytes(const std::vector<TarEntrySpec>& entries, TarFormat format) {
    TarWriter writer(format);
    for (const TarEntrySpec& entry : entries) {
        writer.Add(entry);
    }
    return writer.End().Bytes();
}

} // namespace bs::tools
