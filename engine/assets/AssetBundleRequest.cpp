/*
 * Performs the load inside the first IsDone call and keeps the result, so asking for asset() or
 * allAssets() forces it if nobody has polled yet.
 */
#include "engine/assets/AssetBundleRequest.h"

#include "engine/assets/AssetBundle.h"

namespace engine {

AssetBundleRequest::AssetBundleRequest(Ref<AssetBundle> bundle, std::string name, std::string typeName, bool all)
    : bundle_(std::move(bundle)), name_(std::move(name)), typeName_(std::move(typeName)), all_(all) {}

bool AssetBundleRequest::IsDone() {
    if (done_) return true;
    // Set before the load, so a bundle that is gone or an asset that does not load still ends the
    // request; later polls return the same empty list rather than trying again.
    done_ = true;
    if (AssetBundle* bundle = bundle_.Get()) {
        if (all_) {
            assets_ = bundle->LoadAllAssets(typeName_);
        } else if (auto obj = bundle->LoadAsset(name_, typeName_)) {
            assets_.push_back(std::move(obj));
        }
    }
    return true;
}

std::shared_ptr<Object> AssetBundleRequest::asset() {
    IsDone();
    return assets_.empty() ? nullptr : assets_.front();
}

const std::vector<std::shared_ptr<Object>>& AssetBundleRequest::allAssets() {
    IsDone();
    return assets_;
}

}  // namespace engine
