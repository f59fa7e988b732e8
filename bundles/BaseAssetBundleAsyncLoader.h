#pragma once
// BaseAssetBundleAsyncLoader: what every bundle loader offers: the bundle's name, the engine
// bundle once it is there (none for a failed fetch), and the asset type that the bundle's assets
// are cached as when it completes (an engine type name; empty takes every type).
#include <memory>
#include <string>

#include "bundles/ResourceAsyncOperation.h"

namespace engine {
class AssetBundle;
}

namespace AssetBundles {

class BaseAssetBundleAsyncLoader : public ResourceAsyncOperation {
public:
    std::string assetbundleName;
    std::shared_ptr<engine::AssetBundle> assetbundle;
    std::string assetType;

    void Dispose() override {
        assetbundleName.clear();
        assetbundle.reset();
    }
};

}  // namespace AssetBundles
