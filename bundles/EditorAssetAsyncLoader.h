#pragma once
// EditorAssetAsyncLoader: an asset loader that is done from the start with a given asset, for
// running without bundles. The shell itself never makes one.
#include <memory>
#include <utility>

#include "bundles/BaseAssetAsyncLoader.h"

namespace AssetBundles {

class EditorAssetAsyncLoader : public BaseAssetAsyncLoader {
public:
    explicit EditorAssetAsyncLoader(std::shared_ptr<engine::Object> loaded) { asset = std::move(loaded); }

    void Update() override {}
    bool IsDone() override { return true; }
    float Progress() override { return 1.0f; }
};

}  // namespace AssetBundles
