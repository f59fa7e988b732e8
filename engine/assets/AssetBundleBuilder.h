#pragma once
// AssetBundleBuilder: assembles a bundle file in memory (used by the pack tool and by tests).
// The output depends only on what was added and in which order, so equal input gives equal bytes.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace engine {

class AssetBundleBuilder {
public:
    explicit AssetBundleBuilder(std::string bundleName);

    // Adds one asset. With `compress`, the bytes are stored LZ4-compressed unless that would not
    // make them smaller. An asset the bundle reader would refuse (an empty, too long or repeated
    // name, too many bytes, one asset too many) is not added: false with the reader's reason.
    bool Add(std::string assetName, std::string typeName, std::vector<std::uint8_t> bytes, bool compress,
             std::string* error = nullptr);

    std::size_t assetCount() const { return table_.entries.size(); }
    std::vector<std::uint8_t> Build() const;

private:
    BundleFormat::Table table_;
    std::unordered_set<std::string> names_;
    std::vector<std::uint8_t> payload_;
};

}  // namespace engine
