/*
 * Collects assets into a table and one run of payload bytes, then writes both out as a bundle. Add
 * checks an asset, compresses it if that helps and appends it; Build can be called at any point
 * and leaves the builder as it was.
 */
#include "engine/assets/AssetBundleBuilder.h"

#include <lz4.h>

namespace engine {

namespace {

// compressBound gives the worst-case size, so the output fits. An empty result stands for failure
// and makes Add store the raw bytes.
std::vector<std::uint8_t> CompressLZ4(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(out.data()),
                                 static_cast<int>(raw.size()), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

}  // namespace

AssetBundleBuilder::AssetBundleBuilder(std::string bundleName) { table_.bundleName = std::move(bundleName); }

bool AssetBundleBuilder::Add(std::string assetName, std::string typeName, std::vector<std::uint8_t> bytes,
                             bool compress, std::string* error) {
    // The first failed check sets the reason and the later ones are skipped. Nothing has been
    // stored by then, so a refused asset leaves the builder unchanged.
    std::string reason = BundleFormat::CheckAsset(assetName, bytes.size());
    if (reason.empty() && typeName.size() > BundleFormat::MAX_NAME_LENGTH) reason = "type name too long";
    if (reason.empty() && table_.entries.size() >= BundleFormat::MAX_ASSETS) reason = "too many assets in one bundle";
    if (reason.empty() && names_.contains(assetName)) reason = "asset '" + assetName + "' appears twice";
    if (!reason.empty()) {
        if (error) *error = std::move(reason);
        return false;
    }
    names_.insert(assetName);
    BundleFormat::Entry e;
    e.name = std::move(assetName);
    e.typeName = std::move(typeName);
    // Offsets count from the start of payload_ and are taken before appending: after a first asset
    // stored in 100 bytes, the second gets 100.
    e.offset = payload_.size();
    e.rawSize = bytes.size();
    std::vector<std::uint8_t> stored;
    if (compress && !bytes.empty()) stored = CompressLZ4(bytes);
    // Compression must gain at least one byte: 1000 bytes that compress to 1000 are stored raw.
    if (!stored.empty() && stored.size() < bytes.size()) {
        e.compression = BundleFormat::Compression::LZ4;
    } else {
        stored = std::move(bytes);
    }
    e.size = stored.size();
    payload_.insert(payload_.end(), stored.begin(), stored.end());
    table_.entries.push_back(std::move(e));
    return true;
}

std::vector<std::uint8_t> AssetBundleBuilder::Build() const { return BundleFormat::Write(table_, payload_); }

}  // namespace engine
