/*
 * Hands one asset to a caller, at once from an object already loaded or later through a bundle
 * loader. Get takes a loader from the shared pool, one of the two Init overloads sets its mode,
 * and repeated Update calls poll the bundle loader until it is done. Update then reads the asset
 * from the manager's cache. Dispose ends the use and offers the loader back through Recycle.
 */
#include "bundles/AssetAsyncLoader.h"

#include "binding/HookCall.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "launch/Logger.h"

namespace AssetBundles {

// The number belongs to the object, not the request: a loader reused from the pool keeps it.
AssetAsyncLoader::AssetAsyncLoader() : sequence_(++sequenceCounter_) { HOTFIX_CTOR(AssetAsyncLoaderHooks, this); }

std::shared_ptr<AssetAsyncLoader> AssetAsyncLoader::Get() {
    HOTFIX(AssetAsyncLoaderHooks, Get_0, std::shared_ptr<AssetAsyncLoader>);
    return pool_.Get();
}

void AssetAsyncLoader::Recycle(const std::shared_ptr<AssetAsyncLoader>& loader) {
    HOTFIX(AssetAsyncLoaderHooks, Recycle_0, void, loader);
    if (!loader) return;
    // Rule: an object is in the pool at most once, and not while the manager still drives it.
    if (pool_.Release(loader) == util::ObjectPool<AssetAsyncLoader>::Released::Refused) {
        Logger::LogError("AssetAsyncLoader recycled twice : " + std::to_string(loader->sequence_));
    }
}

void AssetAsyncLoader::Init(const std::string& assetName, const std::shared_ptr<engine::Object>& loaded) {
    HOTFIX(AssetAsyncLoaderHooks, Init_0, void, this, assetName, loaded);
    set_AssetName(assetName);
    asset = loaded;
    assetbundleLoader_.reset();
    isOver_ = true;
}

void AssetAsyncLoader::Init(const std::string& assetName, const std::shared_ptr<AssetBundleAsyncLoader>& loader,
                            const std::string& assetType) {
    HOTFIX(AssetAsyncLoaderHooks, Init_1, void, this, assetName, loader, assetType);
    set_AssetName(assetName);
    asset.reset();
    // Set before the wait starts, because the bundle loader passes this type to the manager when
    // its own Update finishes.
    if (loader) loader->assetType = assetType;
    assetbundleLoader_ = loader;
    isOver_ = false;
}

void AssetAsyncLoader::Update() {
    HOTFIX(AssetAsyncLoaderHooks, Update_0, void, this);
    if (isOver_) return;
    // Without a bundle loader there is nothing to wait for: done, with no asset.
    isOver_ = !assetbundleLoader_ || assetbundleLoader_->IsDone();
    if (!isOver_) return;
    // The bundle loader has the assets cached in the Update that makes it done, so the lookup
    // waits for that.
    asset = AssetBundleManager::Instance()->GetAssetCache(assetName_);
    if (assetbundleLoader_) assetbundleLoader_->Dispose();
    assetbundleLoader_.reset();
}

bool AssetAsyncLoader::IsDone() {
    HOTFIX(AssetAsyncLoaderHooks, IsDone_0, bool, this);
    return isOver_;
}

float AssetAsyncLoader::Progress() {
    HOTFIX(AssetAsyncLoaderHooks, Progress_0, float, this);
    // A missing bundle loader counts as complete, as it does in Update.
    if (isOver_ || !assetbundleLoader_) return 1.0f;
    return assetbundleLoader_->Progress();
}

void AssetAsyncLoader::Dispose() {
    HOTFIX(AssetAsyncLoaderHooks, Dispose_0, void, this);
    isOver_ = true;
    set_AssetName({});
    BaseAssetAsyncLoader::Dispose();
    // A loader disposed before it was done lets go of its bundle loader, which the manager
    // still completes and counts.
    assetbundleLoader_.reset();
    // The lock is empty for an object no shared_ptr owns, which then stays out of the pool.
    if (auto self = weak_from_this().lock()) Recycle(self);
}

int AssetAsyncLoader::get_Sequence() {
    HOTFIX(AssetAsyncLoaderHooks, get_Sequence_0, int, this);
    return sequence_;
}

std::string AssetAsyncLoader::get_AssetName() {
    HOTFIX(AssetAsyncLoaderHooks, get_AssetName_0, std::string, this);
    return assetName_;
}

void AssetAsyncLoader::set_AssetName(const std::string& value) {
    HOTFIX(AssetAsyncLoaderHooks, set_AssetName_0, void, this, value);
    assetName_ = value;
}

void AssetAsyncLoader::ResetPool() {
    HOTFIX(AssetAsyncLoaderHooks, ResetPool_0, void);
    pool_.Clear();
    // The next loader made is number 1 again; loaders already handed out keep their numbers.
    sequenceCounter_ = 0;
}

}  // namespace AssetBundles
