#pragma once
// BaseAssetAsyncLoader: what every asset loader offers: the loaded asset (none until done, and
// none when the bundle did not hold it).
#include <memory>

#include "bundles/ResourceAsyncOperation.h"
#include "engine/core/Object.h"

namespace AssetBundles {

class BaseAssetAsyncLoader : public ResourceAsyncOperation {
public:
    std::shared_ptr<engine::Object> asset;

    void Dispose() override { asset.reset(); }
};

}  // namespace AssetBundles
