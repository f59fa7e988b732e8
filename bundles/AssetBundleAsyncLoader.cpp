/*
 * Tracks a bundle and its dependencies until the manager has them all. Init lists the names not
 * cached yet, each Update drops those that have loaded, and the Update that finds the list empty
 * asks the manager to cache the bundle's assets. Progress compares that shrinking list with the
 * count taken at Init. Dispose empties the state and offers the loader back to the pool through
 * Recycle.
 */
#include "bundles/AssetBundleAsyncLoader.h"

#include "binding/HookCall.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "launch/Logger.h"

namespace AssetBundles {

AssetBundleAsyncLoader::AssetBundleAsyncLoader() : sequence_(++sequenceCounter_) {
    HOTFIX_CTOR(AssetBundleAsyncLoaderHooks, this);
}

std::shared_ptr<AssetBundleAsyncLoader> AssetBundleAsyncLoader::Get() {
    HOTFIX(AssetBundleAsyncLoaderHooks, Get_0, std::shared_ptr<AssetBundleAsyncLoader>);
    return pool_.Get();
}

void AssetBundleAsyncLoader::Recycle(const std::shared_ptr<AssetBundleAsyncLoader>& loader) {
    HOTFIX(AssetBundleAsyncLoaderHooks, Recycle_0, void, loader);
    if (!loader) return;
    // Rule: an object is in the pool at most once, and not while the manager still drives it.
    if (pool_.Release(loader) == util::ObjectPool<AssetBundleAsyncLoader>::Released::Refused) {
        Logger::LogError("AssetBundleAsyncLoader recycled twice : " + std::to_string(loader->sequence_));
    }
}

void AssetBundleAsyncLoader::Init(const std::string& name, const std::optional<std::vector<std::string>>& dependances) {
    HOTFIX(AssetBundleAsyncLoaderHooks, Init_0, void, this, name, dependances);
    AssetBundleManager* manager = AssetBundleManager::Instance();
    assetbundleName = name;
    // Even when everything is cached, the loader is not done until an Update has run, since that
    // call has the assets cached.
    isOver_ = false;
    waitingList_.clear();
    assetbundle = manager->GetAssetBundleCache(name);
    if (!assetbundle) waitingList_.push_back(name);
    if (dependances) {
        for (const std::string& dependance : *dependances) {
            if (!manager->GetAssetBundleCache(dependance)) waitingList_.push_back(dependance);
        }
    }
    // Kept as the fixed divisor for Progress while the list shrinks.
    waitingCount_ = static_cast<int>(waitingList_.size());
}

void AssetBundleAsyncLoader::Update() {
    HOTFIX(AssetBundleAsyncLoaderHooks, Update_0, void, this);
    if (isOver_) return;
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // Walks backwards so that erasing an entry does not shift those still to visit; name refers
    // into the list and is not used after the erase.
    for (std::size_t i = waitingList_.size(); i-- > 0;) {
        const std::string& name = waitingList_[i];
        if (!manager->IsAssetBundleLoaded(name)) continue;
        if (name == assetbundleName) assetbundle = manager->GetAssetBundleCache(name);
        waitingList_.erase(waitingList_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    isOver_ = waitingList_.empty();
    if (isOver_) manager->AddAssetbundleAssetsCache(assetbundleName, assetType);
}

bool AssetBundleAsyncLoader::IsDone() {
    HOTFIX(AssetBundleAsyncLoaderHooks, IsDone_0, bool, this);
    return isOver_;
}

float AssetBundleAsyncLoader::Progress() {
    HOTFIX(AssetBundleAsyncLoaderHooks, Progress_0, float, this);
    if (isOver_ || waitingCount_ <= 0) return 1.0f;
    const float slice = 1.0f / static_cast<float>(waitingCount_);
    // With 4 awaited and 1 left at half its fetch, this gives 3 * 0.25, and the loop adds 0.25 *
    // 0.5, for 0.875.
    float progress = static_cast<float>(waitingCount_ - static_cast<int>(waitingList_.size())) * slice;
    AssetBundleManager* manager = AssetBundleManager::Instance();
    for (const std::string& name : waitingList_) {
        // A name without a creater adds nothing until it leaves the list.
        if (auto creater = manager->GetAssetBundleAsyncCreater(name)) progress += slice * creater->Progress();
    }
    return progress;
}

void AssetBundleAsyncLoader::Dispose() {
    HOTFIX(AssetBundleAsyncLoaderHooks, Dispose_0, void, this);
    waitingList_.clear();
    waitingCount_ = 0;
    // Init does not set assetType, so clearing it here keeps one use's type from reaching the
    // next.
    assetType.clear();
    BaseAssetBundleAsyncLoader::Dispose();
    if (auto self = weak_from_this().lock()) Recycle(self);
}

int AssetBundleAsyncLoader::get_Sequence() {
    HOTFIX(AssetBundleAsyncLoaderHooks, get_Sequence_0, int, this);
    return sequence_;
}

void AssetBundleAsyncLoader::ResetPool() {
    HOTFIX(AssetBundleAsyncLoaderHooks, ResetPool_0, void);
    pool_.Clear();
    sequenceCounter_ = 0;
}

}  // namespace AssetBundles
