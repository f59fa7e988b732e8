/*
 * Converts between a bundle's bytes and its table of entries. Parse checks the fixed header, then
 * reads the table through a bounded Reader and checks each entry against the payload that follows.
 * ReadEntry relies on those checks and does not repeat them, so Parse has to come first. Write
 * produces the same layout in the opposite direction: header, name and records, payload.
 */
#include "engine/assets/BundleFormat.h"

#include <lz4.h>

#include <cstring>
#include <limits>
#include <unordered_set>

namespace engine {

namespace {

// Little-endian cursor over untrusted bytes: every read checks the remaining length first.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ReadU8(std::uint8_t& out) { return ReadLE(out); }
    bool ReadU16(std::uint16_t& out) { return ReadLE(out); }
    bool ReadU32(std::uint32_t& out) { return ReadLE(out); }
    bool ReadU64(std::uint64_t& out) { return ReadLE(out); }

    bool ReadString(std::string& out) {
        std::uint16_t length = 0;
        // The length is checked against the bytes left before assign, so a false length neither
        // reads past the end nor allocates. On failure the two length bytes may already be
        // consumed; callers give up at that point.
        if (!ReadU16(length) || length > BundleFormat::MAX_NAME_LENGTH || Remaining() < length) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }

    // pos_ never passes the end, because it advances only after a length check, so the subtraction
    // cannot wrap.
    std::size_t Remaining() const { return bytes_.size() - pos_; }

private:
    template <class T>
    bool ReadLE(T& out) {
        if (Remaining() < sizeof(T)) return false;
        std::uint64_t value = 0;
        // Assembled byte by byte, so the result does not depend on the host's byte order or
        // alignment: bytes 34 12 give 0x1234.
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t(bytes_[pos_ + i]) << (8 * i);
        out = static_cast<T>(value);
        pos_ += sizeof(T);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

template <class T>
void WriteLE(std::vector<std::uint8_t>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(std::uint64_t(value) >> (8 * i)));
}

void WriteString(std::vector<std::uint8_t>& out, const std::string& s) {
    // The length field has 16 bits, so s may hold at most 65535 bytes; ReadString accepts no more
    // than MAX_NAME_LENGTH.
    WriteLE<std::uint16_t>(out, static_cast<std::uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

bool ReadEntryRecord(Reader& r, BundleFormat::Entry& e) {
    std::uint8_t compression = 0;
    if (!r.ReadString(e.name) || !r.ReadString(e.typeName) || !r.ReadU8(compression) || !r.ReadU64(e.offset) ||
        !r.ReadU64(e.size) || !r.ReadU64(e.rawSize)) {
        return false;
    }
    // An unknown value is kept as it is, and CheckEntry refuses it after its switch.
    e.compression = static_cast<BundleFormat::Compression>(compression);
    return true;
}

// Checks one entry against the payload; empty result when it is sound.
std::string CheckEntry(const BundleFormat::Entry& e, std::uint64_t payloadSize) {
    if (std::string reason = BundleFormat::CheckAsset(e.name, e.rawSize); !reason.empty()) return reason;
    // Written as a subtraction because offset + size could wrap around 64 bits. With a payload of
    // 100 bytes and offset 40, size 60 passes and 61 is refused.
    if (e.offset > payloadSize || e.size > payloadSize - e.offset)
        return "asset '" + e.name + "' lies outside the file";
    switch (e.compression) {
        case BundleFormat::Compression::None:
            if (e.rawSize != e.size) return "asset '" + e.name + "' has inconsistent sizes";
            return {};
        case BundleFormat::Compression::LZ4:
            // LZ4 cannot expand a block by more than 255:1, so a larger claim is a lie.
            if (e.size > std::uint64_t(std::numeric_limits<int>::max()) || e.rawSize / 255 > e.size + 16) {
                return "asset '" + e.name + "' has inconsistent sizes";
            }
            return {};
    }
    return "asset '" + e.name + "' has an unknown compression";
}

}  // namespace

std::string BundleFormat::CheckAsset(std::string_view name, std::uint64_t rawSize) {
    if (name.empty()) return "asset with an empty name";
    if (name.size() > MAX_NAME_LENGTH) return "asset name longer than " + std::to_string(MAX_NAME_LENGTH) + " bytes";
    if (rawSize > MAX_RAW_SIZE) {
        return "asset '" + std::string(name) + "' is too large (" + std::to_string(rawSize) + " bytes, at most " +
               std::to_string(MAX_RAW_SIZE) + ")";
    }
    return {};
}

std::optional<BundleFormat::Table> BundleFormat::Parse(std::span<const std::uint8_t> file, std::string& error) {
    // The size test comes first, so memcmp and the later subtractions of HEADER_SIZE have enough
    // bytes to work on.
    if (file.size() < HEADER_SIZE || std::memcmp(file.data(), MAGIC, sizeof(MAGIC)) != 0) {
        error = "not a bundle file";
        return std::nullopt;
    }
    Reader header(file.subspan(sizeof(MAGIC), HEADER_SIZE - sizeof(MAGIC)));
    std::uint16_t version = 0, flags = 0;
    std::uint32_t count = 0, tableSize = 0;
    // The results of these four reads can be ignored: the view holds 12 bytes, exactly 2 + 2 + 4 +
    // 4. flags is read only to step over it.
    header.ReadU16(version);
    header.ReadU16(flags);
    header.ReadU32(count);
    header.ReadU32(tableSize);
    if (version != VERSION) {
        error = "unsupported bundle version " + std::to_string(version);
        return std::nullopt;
    }
    if (count > MAX_ASSETS || tableSize > file.size() - HEADER_SIZE) {
        error = "bundle table is truncated";
        return std::nullopt;
    }
    Table table;
    table.payloadOffset = HEADER_SIZE + tableSize;
    const std::uint64_t payloadSize = file.size() - table.payloadOffset;
    Reader r(file.subspan(HEADER_SIZE, tableSize));
    if (!r.ReadString(table.bundleName)) {
        error = "bundle table is truncated";
        return std::nullopt;
    }
    std::unordered_set<std::string> seen;
    // 29 bytes is the smallest record: two string lengths of 2, one compression byte and three
    // 8-byte numbers. The bound keeps a huge count in a small table from reserving much memory; a
    // 290-byte table reserves at most 11 entries.
    table.entries.reserve(std::min<std::size_t>(count, tableSize / 29 + 1));
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        if (!ReadEntryRecord(r, e)) {
            error = "bundle table is truncated";
            return std::nullopt;
        }
        // Assigning also clears older text in error, so the tests below see only this entry's
        // result.
        error = CheckEntry(e, payloadSize);
        if (error.empty() && !seen.insert(e.name).second) error = "asset '" + e.name + "' appears twice";
        if (!error.empty()) return std::nullopt;
        table.entries.push_back(std::move(e));
    }
    // The count and the table size have to agree exactly; leftover bytes mean one of them is
    // wrong.
    if (r.Remaining() != 0) {
        error = "bundle table has trailing bytes";
        return std::nullopt;
    }
    return table;
}

std::optional<std::vector<std::uint8_t>> BundleFormat::ReadEntry(std::span<const std::uint8_t> file, const Table& table,
                                                                 const Entry& entry, std::string& error) {
    // The range is not checked here: CheckEntry did that against this file's size, and subspan is
    // undefined outside it.
    auto stored = file.subspan(table.payloadOffset + entry.offset, entry.size);
    if (entry.compression == Compression::None) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    std::vector<std::uint8_t> raw(entry.rawSize);
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()), reinterpret_cast<char*>(raw.data()),
                                static_cast<int>(stored.size()), static_cast<int>(raw.size()));
    // LZ4 returns a negative number for malformed input and otherwise the bytes written. A shorter
    // result is refused too, since the rest of raw would be zeros that look like data.
    if (n < 0 || std::uint64_t(n) != entry.rawSize) {
        error = "asset '" + entry.name + "' does not decompress";
        return std::nullopt;
    }
    return raw;
}

// The records are built first because the header stores their byte length. Nothing is validated,
// and table.payloadOffset is not read: the payload simply follows the records.
std::vector<std::uint8_t> BundleFormat::Write(const Table& table, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> records;
    WriteString(records, table.bundleName);
    for (const Entry& e : table.entries) {
        WriteString(records, e.name);
        WriteString(records, e.typeName);
        WriteLE<std::uint8_t>(records, static_cast<std::uint8_t>(e.compression));
        WriteLE<std::uint64_t>(records, e.offset);
        WriteLE<std::uint64_t>(records, e.size);
        WriteLE<std::uint64_t>(records, e.rawSize);
    }
    std::vector<std::uint8_t> out(MAGIC, MAGIC + sizeof(MAGIC));
    WriteLE<std::uint16_t>(out, VERSION);
    // The flags field, written as zero; with the magic, version, count and table size it fills the
    // 16 header bytes.
    WriteLE<std::uint16_t>(out, 0);
    WriteLE<std::uint32_t>(out, static_cast<std::uint32_t>(table.entries.size()));
    WriteLE<std::uint32_t>(out, static_cast<std::uint32_t>(records.size()));
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace engine
