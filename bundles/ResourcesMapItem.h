#pragma once
// ResourcesMapItem: one line of the asset-path map: the bundle that holds an asset and the
// asset's package path.
#include <string>

namespace AssetBundles {

struct ResourcesMapItem {
    std::string assetbundleName;
    std::string assetName;
};

}  // namespace AssetBundles
