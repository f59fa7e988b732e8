#pragma once
// BundleFormat: the byte layout of a bundle file (see docs/formats.md), shared by the reader
// (AssetBundle) and the writer (AssetBundleBuilder). Parse checks every length and offset against
// the buffer before use, so a truncated or hostile file yields an error text, never an
// out-of-bounds read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BundleFormat {
public:
    static constexpr char MAGIC[4] = {'G', 'S', 'A', 'B'};
    static constexpr std::uint16_t VERSION = 1;
    static constexpr std::size_t HEADER_SIZE = 16;
    static constexpr std::uint32_t MAX_ASSETS = 1u << 20;
    static constexpr std::size_t MAX_NAME_LENGTH = 4096;
    static constexpr std::uint64_t MAX_RAW_SIZE = 1ull << 30;

    enum class Compression : std::uint8_t { None = 0, LZ4 = 1 };

    struct Entry {
        std::string name;
        std::string typeName;
        Compression compression = Compression::None;
        std::uint64_t offset = 0;   // from the start of the payload
        std::uint64_t size = 0;     // stored bytes
        std::uint64_t rawSize = 0;  // bytes after decompression
    };

    struct Table {
        std::string bundleName;
        std::vector<Entry> entries;
        std::size_t payloadOffset = 0;  // from the start of the file
    };

    // Why the reader would refuse an asset of this name and size; empty when it is acceptable.
    // The writer checks the same, so nothing is built that the reader refuses.
    static std::string CheckAsset(std::string_view name, std::uint64_t rawSize);

    // The table of a bundle file, or none with the reason in `error`.
    static std::optional<Table> Parse(std::span<const std::uint8_t> file, std::string& error);

    // The stored bytes of one entry, decompressed; none with the reason in `error` when they do
    // not decompress to exactly rawSize bytes. `entry` must come from Parse of the same file.
    static std::optional<std::vector<std::uint8_t>> ReadEntry(std::span<const std::uint8_t> file, const Table& table,
                                                              const Entry& entry, std::string& error);

    // A whole file from a table whose entries' offsets and sizes describe `payload`.
    static std::vector<std::uint8_t> Write(const Table& table, std::span<const std::uint8_t> payload);
};

}  // namespace engine
