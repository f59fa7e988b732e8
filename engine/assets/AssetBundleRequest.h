#pragma once
// AssetBundleRequest: an asynchronous asset load from a bundle; the asset is made by the first
// poll (IsDone) after the request was issued, on the main thread. Holds the bundle weakly: a
// bundle unloaded before the poll gives no asset.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class AssetBundle;

class AssetBundleRequest {
public:
    AssetBundleRequest(Ref<AssetBundle> bundle, std::string name, std::string typeName, bool all);

    bool IsDone();
    float progress() { return IsDone() ? 1.0f : 0.0f; }
    std::shared_ptr<Object> asset();
    const std::vector<std::shared_ptr<Object>>& allAssets();

private:
    Ref<AssetBundle> bundle_;
    std::string name_;
    std::string typeName_;
    bool all_;
    bool done_ = false;
    std::vector<std::shared_ptr<Object>> assets_;
};

}  // namespace engine
