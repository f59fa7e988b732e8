#pragma once
// AssetBundleManager: the one place where bundles are fetched, kept, counted and released, and
// where assets taken out of bundles are cached. A persistent component singleton; each frame its
// Update advances the web requests (at most MAX_ASSETBUNDLE_CREATE_NUM running, the rest queued
// first in first out), then the bundle loaders, then the asset loaders.
//
//   Initialize()                  routine: manifest, asset-path map, resident set
//   LoadAssetBundleAsync(name)    a bundle with all its dependencies -> bundle loader
//   LoadAssetAsync(path, type)    one asset by package path -> asset loader (none if unmapped)
//   Request*/Download*            plain fetches (packaged/persistent file, server file, any URL):
//                                 the caller reads the requester once done and disposes it
//   GetAssetCache(path)           a cached asset, e.g. the TextAsset of a Lua script
//   Cleanup()                     routine: waits until idle, then empties every cache
//
// Reference counts: a cached fetch holds one reference on its bundle until it completes; a bundle
// load holds one on its bundle until its loader completes and one on each dependency until the
// bundle is released with its dependencies. A bundle at 0 is released unless resident: at once
// after a fetch, 0.1 s after a loader. Every operation carries a hook slot. Main thread only.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/HookSlot.h"
#include "bundles/AssetBundleConfig.h"
#include "engine/runtime/Routine.h"
#include "launch/MonoSingleton.h"

struct LuaPrivateFields;

namespace engine {
class AssetBundle;
class Object;
}  // namespace engine

namespace AssetBundles {

class AssetAsyncLoader;
class AssetBundleAsyncLoader;
class AssetsPathMapping;
class Manifest;
class ResourceWebRequester;

#define ASSET_BUNDLE_MANAGER_HOOKS(OP, CTOR)   \
    CTOR()                                     \
    OP(Initialize, 0)                          \
    OP(Cleanup, 0)                             \
    OP(Update, 0)                              \
    OP(get_curManifest, 0)                     \
    OP(get_DownloadUrl, 0)                     \
    OP(get_IsProsessRunning, 0)                \
    OP(IsAssetBundleResident, 0)               \
    OP(IsAssetBundleLoaded, 0)                 \
    OP(IsAssetLoaded, 0)                       \
    OP(GetAssetBundleCache, 0)                 \
    OP(GetAssetCache, 0)                       \
    OP(GetAssetBundleAsyncCreater, 0)          \
    OP(MapAssetPath, 0)                        \
    OP(SetAssetBundleResident, 0)              \
    OP(AddAssetCache, 0)                       \
    OP(AddAssetbundleAssetsCache, 0)           \
    OP(ClearAssetsCache, 0)                    \
    OP(AddAssetBundleCache, 0)                 \
    OP(RemoveAssetBundleCache, 0)              \
    OP(GetReferenceCount, 0)                   \
    OP(IncreaseReferenceCount, 0)              \
    OP(DecreaseReferenceCount, 0)              \
    OP(LoadAssetBundleAsync, 0)                \
    OP(LoadAssetAsync, 0)                      \
    OP(CreateAssetBundleAsync, 0)              \
    OP(DownloadWebResourceAsync, 0)            \
    OP(DownloadAssetFileAsync, 0)              \
    OP(DownloadAssetBundleAsync, 0)            \
    OP(RequestAssetFileAsync, 0)               \
    OP(RequestAssetBundleAsync, 0)             \
    OP(UnloadAssetBundle, 0)                   \
    OP(UnloadUnusedAssetBundle, 0)             \
    OP(UnloadAllUnusedResidentAssetBundles, 0) \
    OP(CreatePlainRequest, 0)                  \
    OP(StartQueuedRequests, 0)
BINDING_HOOK_TABLE(AssetBundleManagerHooks, "AssetBundles.AssetBundleManager", ASSET_BUNDLE_MANAGER_HOOKS);

class AssetBundleManager : public MonoSingleton<AssetBundleManager> {
    ENGINE_TYPE(AssetBundleManager, engine::Component)

public:
    friend struct ::LuaPrivateFields;  // registers the private state for hotfix bodies

    using Requester = std::shared_ptr<ResourceWebRequester>;

    static constexpr const char* ManifestBundleName = AssetBundleConfig::AssetBundlesFolderName;
    static constexpr int MAX_ASSETBUNDLE_CREATE_NUM = 5;
    static constexpr double UNLOAD_DELAY_SECONDS = 0.1;

    AssetBundleManager();
    ~AssetBundleManager() override;

    engine::Routine Initialize();
    engine::Routine Cleanup();
    void Update() override;
    // Starts queued web requests while fewer than MAX_ASSETBUNDLE_CREATE_NUM run; Update does it
    // every frame, and a caller that has just queued downloads may do it at once so that they
    // start in this frame rather than the next.
    void StartQueuedRequests();
    // Completes the web requests that have finished and fills the freed slots from the queue
    // (Update's first step). A poller that runs before Update in the frame calls it first, so
    // that it sees a finished transfer, and can start the next, in the frame it ends.
    void CompleteWebRequests();

    std::shared_ptr<Manifest> get_curManifest();
    std::string get_DownloadUrl();
    bool get_IsProsessRunning();

    bool IsAssetBundleResident(const std::string& assetbundleName);
    bool IsAssetBundleLoaded(const std::string& assetbundleName);
    bool IsAssetLoaded(const std::string& assetName);
    std::shared_ptr<engine::AssetBundle> GetAssetBundleCache(const std::string& assetbundleName);
    std::shared_ptr<engine::Object> GetAssetCache(const std::string& assetName);
    Requester GetAssetBundleAsyncCreater(const std::string& assetbundleName);
    // A hook replaces it with a function returning {bundleName, assetName} or nil.
    bool MapAssetPath(const std::string& assetPath, std::string& assetbundleName, std::string& assetName);

    void SetAssetBundleResident(const std::string& assetbundleName, bool resident);
    void AddAssetCache(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);
    // Loads every mapped asset of a cached bundle into the asset cache (only `assetType` when not
    // empty); assets the bundle lacks are cached as none, assets of another type are left out.
    void AddAssetbundleAssetsCache(const std::string& assetbundleName, const std::string& assetType = {});
    void ClearAssetsCache();

    // Asset types are engine type names ("TextAsset", "ObjectTemplate"); empty takes any.
    std::shared_ptr<AssetBundleAsyncLoader> LoadAssetBundleAsync(const std::string& assetbundleName);
    std::shared_ptr<AssetAsyncLoader> LoadAssetAsync(const std::string& assetPath, const std::string& assetType = {});

    Requester DownloadWebResourceAsync(const std::string& url);
    Requester DownloadAssetFileAsync(const std::string& filePath);
    Requester DownloadAssetBundleAsync(const std::string& filePath);
    Requester RequestAssetFileAsync(const std::string& filePath, bool streamingAssetsOnly = true);
    Requester RequestAssetBundleAsync(const std::string& assetbundleName);

    bool UnloadUnusedAssetBundle(const std::string& assetbundleName, bool unloadAllLoadedObjects = false,
                                 bool unloadDependencies = true);
    int UnloadAllUnusedResidentAssetBundles(bool unloadAllLoadedObjects = false, bool unloadDependencies = true);

    // Internal bookkeeping, public so that scripts and tests can inspect it.
    void AddAssetBundleCache(const std::string& assetbundleName, const std::shared_ptr<engine::AssetBundle>& bundle);
    void RemoveAssetBundleCache(const std::string& assetbundleName);
    int GetReferenceCount(const std::string& assetbundleName);
    int IncreaseReferenceCount(const std::string& assetbundleName);
    int DecreaseReferenceCount(const std::string& assetbundleName);
    bool CreateAssetBundleAsync(const std::string& assetbundleName);
    bool UnloadAssetBundle(const std::string& assetbundleName, bool unloadResident = false,
                           bool unloadAllLoadedObjects = false, bool unloadDependencies = true);

    // Views for the per-frame work (counts only).
    std::size_t QueuedRequestCount() const { return webRequesterQueue_.size(); }
    std::size_t RunningRequestCount() const { return prosessingWebRequester_.size(); }

private:
    Requester CreatePlainRequest(const std::string& key, const std::string& url);

    engine::Routine InitializeBody();
    engine::Routine CleanupBody();
    engine::Routine DelayUnloadBody(std::string assetbundleName);
    void MarkResidents();

    std::shared_ptr<Manifest> manifest_;
    std::shared_ptr<AssetsPathMapping> assetsPathMapping_;
    std::set<std::string> assetbundleResident_;
    std::map<std::string, std::shared_ptr<engine::AssetBundle>> assetbundlesCaching_;
    std::map<std::string, int> assetbundleRefCount_;
    std::unordered_map<std::string, std::shared_ptr<engine::Object>> assetsCaching_;
    // Rule: a bundle load waits only on a fetch that will cache its bundle. Cached fetches (one
    // per bundle name) and plain fetches (the caller reads and disposes them) are kept apart, so
    // a plain fetch under a bundle's name never stands in for the fetch a load waits for.
    std::map<std::string, Requester> webRequesting_;
    std::map<std::string, Requester> plainRequesting_;
    std::deque<Requester> webRequesterQueue_;
    std::vector<Requester> prosessingWebRequester_;
    // Rule: every operation in these lists is held (its pool takes it back only once it is out
    // of them), so a script's early Dispose cannot hand it to a second owner meanwhile.
    std::vector<std::shared_ptr<AssetBundleAsyncLoader>> prosessingAssetBundleAsyncLoader_;
    std::vector<std::string> loadedNames_;  // per bundle loader, the name its load counted
    std::vector<std::shared_ptr<AssetAsyncLoader>> prosessingAssetAsyncLoader_;
    std::vector<std::string> tmpStringList_;
    // Per bundle: how many loads took a reference on each of its dependencies that its release
    // has not yet given back.
    std::map<std::string, int> dependencyHolds_;
};

}  // namespace AssetBundles
