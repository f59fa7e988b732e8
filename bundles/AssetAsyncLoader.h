#pragma once
// AssetAsyncLoader: the asset loader. Either done at once with an asset already in the manager's
// asset cache, or waiting on a bundle loader; when that one is done it takes the asset from the
// asset cache by its package path (none when the bundle did not hold it) and disposes the bundle
// loader. Pooled (Get / Dispose), numbered by Sequence from 1. Every operation carries a hook
// slot. Main thread only.
#include <memory>
#include <string>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "bundles/BaseAssetAsyncLoader.h"
#include "util/ObjectPool.h"

struct LuaPrivateFields;

namespace AssetBundles {

class AssetBundleAsyncLoader;

#define ASSET_ASYNC_LOADER_HOOKS(OP, CTOR) \
    CTOR()                                 \
    OP(Get, 0)                             \
    OP(Recycle, 0)                         \
    OP(Init, 0)                            \
    OP(Init, 1)                            \
    OP(Update, 0)                          \
    OP(IsDone, 0)                          \
    OP(Progress, 0)                        \
    OP(Dispose, 0)                         \
    OP(get_Sequence, 0)                    \
    OP(get_AssetName, 0)                   \
    OP(set_AssetName, 0)                   \
    OP(ResetPool, 0)
BINDING_HOOK_TABLE(AssetAsyncLoaderHooks, "AssetBundles.AssetAsyncLoader", ASSET_ASYNC_LOADER_HOOKS);

class AssetAsyncLoader : public BaseAssetAsyncLoader,
                         public std::enable_shared_from_this<AssetAsyncLoader>,
                         public util::Poolable,
                         public binding::Hookable {
public:
    friend struct ::LuaPrivateFields;  // registers the private state for hotfix bodies

    // Made by Get (public for the pool's make_shared only).
    AssetAsyncLoader();

    static std::shared_ptr<AssetAsyncLoader> Get();
    static void Recycle(const std::shared_ptr<AssetAsyncLoader>& loader);

    // An asset that is already cached: done at once.
    void Init(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);
    // An asset that needs its bundle: waits on `loader`, whose assets are cached as `assetType`.
    void Init(const std::string& assetName, const std::shared_ptr<AssetBundleAsyncLoader>& loader,
              const std::string& assetType);
    void Update() override;
    bool IsDone() override;
    float Progress() override;
    void Dispose() override;
    int get_Sequence();
    std::string get_AssetName();

    static void ResetPool();
    static std::size_t PoolSize() { return pool_.IdleCount(); }
    // The manager holds an operation from queuing it until it is out of its lists: a Dispose
    // meanwhile returns it to the pool only at the last Unhold.
    static void Hold(AssetAsyncLoader& loader) { pool_.Hold(loader); }
    static void Unhold(const std::shared_ptr<AssetAsyncLoader>& loader) { pool_.Unhold(loader); }

private:
    void set_AssetName(const std::string& value);

    bool isOver_ = false;
    std::shared_ptr<AssetBundleAsyncLoader> assetbundleLoader_;
    int sequence_ = 0;
    std::string assetName_;

    static inline util::ObjectPool<AssetAsyncLoader> pool_{
        [] { return std::make_shared<AssetAsyncLoader>(); }, {}, util::PoolClearing::Never};
    static inline int sequenceCounter_ = 0;
};

}  // namespace AssetBundles
