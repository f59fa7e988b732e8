// The asset-path map's text from arbitrary bytes: every path a bundle lists maps back to that
// bundle, and every mapped path is listed by its bundle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bundles/AssetsPathMapping.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    AssetBundles::AssetsPathMapping map;
    map.Initialize(text);
    // Every "bundle,path" field pair of the text, whether or not reading stopped before it.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        std::string path = line.substr(comma + 1);
        path = path.substr(0, path.find(','));
        std::string bundle, asset;
        if (!map.MapAssetPath(path, bundle, asset)) continue;
        if (asset != path) fuzz::Fail("a mapped path maps to another name");
        const auto& listed = map.GetAllAssetNames(bundle);
        if (std::find(listed.begin(), listed.end(), path) == listed.end()) fuzz::Fail("a mapped path is not listed");
        if (map.GetAssetBundleName(path) != bundle) fuzz::Fail("the two lookups disagree");
    }
    return 0;
}
