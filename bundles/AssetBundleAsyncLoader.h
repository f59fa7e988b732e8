#pragma once
// AssetBundleAsyncLoader: the bundle loader. It waits until the bundle and every dependency it
// was given are in the bundle manager's bundle cache, then has the manager cache the bundle's
// assets and reports done. It never loads anything itself. Pooled (Get / Dispose), numbered by
// Sequence from 1. Every operation carries a hook slot. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "bundles/BaseAssetBundleAsyncLoader.h"
#include "util/ObjectPool.h"

struct LuaPrivateFields;

namespace AssetBundles {

#define ASSET_BUNDLE_ASYNC_LOADER_HOOKS(OP, CTOR) \
    CTOR()                                        \
    OP(Get, 0)                                    \
    OP(Recycle, 0)                                \
    OP(Init, 0)                                   \
    OP(Update, 0)                                 \
    OP(IsDone, 0)                                 \
    OP(Progress, 0)                               \
    OP(Dispose, 0)                                \
    OP(get_Sequence, 0)                           \
    OP(ResetPool, 0)
BINDING_HOOK_TABLE(AssetBundleAsyncLoaderHooks, "AssetBundles.AssetBundleAsyncLoader", ASSET_BUNDLE_ASYNC_LOADER_HOOKS);

class AssetBundleAsyncLoader : public BaseAssetBundleAsyncLoader,
                               public std::enable_shared_from_this<AssetBundleAsyncLoader>,
                               public util::Poolable,
                               public binding::Hookable {
public:
    friend struct ::LuaPrivateFields;  // registers the private state for hotfix bodies

    // Made by Get (public for the pool's make_shared only).
    AssetBundleAsyncLoader();

    static std::shared_ptr<AssetBundleAsyncLoader> Get();
    // Appends to the pool; a loader already pooled is not added twice.
    static void Recycle(const std::shared_ptr<AssetBundleAsyncLoader>& loader);

    // Waits for `name` unless cached and for each dependency not cached yet.
    void Init(const std::string& name, const std::optional<std::vector<std::string>>& dependances);
    void Update() override;
    bool IsDone() override;
    // 1 once done, and for a loader with nothing to wait for; otherwise each awaited bundle's
    // equal share, scaled by its fetch's progress while it is still awaited.
    float Progress() override;
    void Dispose() override;
    int get_Sequence();

    // Empties the pool and restarts the numbering (a fresh run; tests).
    static void ResetPool();
    static std::size_t PoolSize() { return pool_.IdleCount(); }
    // The manager holds an operation from queuing it until it is out of its lists: a Dispose
    // meanwhile returns it to the pool only at the last Unhold.
    static void Hold(AssetBundleAsyncLoader& loader) { pool_.Hold(loader); }
    static void Unhold(const std::shared_ptr<AssetBundleAsyncLoader>& loader) { pool_.Unhold(loader); }

    const std::vector<std::string>& waitingList() const { return waitingList_; }
    int waitingCount() const { return waitingCount_; }

private:
    std::vector<std::string> waitingList_;
    int waitingCount_ = 0;
    bool isOver_ = false;
    int sequence_ = 0;

    static inline util::ObjectPool<AssetBundleAsyncLoader> pool_{
        [] { return std::make_shared<AssetBundleAsyncLoader>(); }, {}, util::PoolClearing::Never};
    static inline int sequenceCounter_ = 0;
};

}  // namespace AssetBundles
