/*
 * Fetches asset bundles through a bounded queue of web requests, caches the results by name and
 * releases each bundle by reference count. A load enters through LoadAssetAsync or
 * LoadAssetBundleAsync, which queue the missing fetches, take references and return a loader at
 * once; the work then moves forward in Update, which the engine must keep calling. Finished
 * fetches put their bundle into the cache, finished loaders give a reference back, and a bundle
 * that reaches zero goes through UnloadAssetBundle. InitializeBody has to run first, because path
 * mapping, dependency lists and resident marks all come from the two files it loads.
 */
#include "bundles/AssetBundleManager.h"

#include <chrono>

#include "binding/HookCall.h"
#include "binding/LuaRoutine.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/AssetsPathMapping.h"
#include "bundles/HookReturn.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "launch/Logger.h"
#include "util/URLSetting.h"

namespace AssetBundles {

namespace {

// These are matched as substrings anywhere in a bundle name, not just as prefixes. "modelsrole/a"
// does not contain "models/", because an "r" follows "models", so it needs its own entry.
constexpr const char* RESIDENT_EXCLUSIONS[] = {"models/", "modelsrole/", "battlescene/", "audio/"};

// Gives the position within the current wall-clock second, 0 to 999: a clock at 12345 ms yields
// 345. The value wraps every second, so two of them cannot be subtracted to get a duration;
// MarkResidents measures that with steady_clock.
long long MillisecondOfNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
}

// Keeps the order of the remaining elements, which the paired lists of bundle loaders and loaded
// names depend on. The index must be below the size of the list.
template <class List, class Item>
void RemoveAt(List& list, std::size_t index) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

// Takes the entry of `key` out when it is this requester's.
void Forget(std::map<std::string, AssetBundleManager::Requester>& pending, const std::string& key,
            const AssetBundleManager::Requester& requester) {
    const auto it = pending.find(key);
    // Comparing the requester as well as the key leaves a newer request under the same key in
    // place.
    if (it != pending.end() && it->second == requester) pending.erase(it);
}

}  // namespace

AssetBundleManager::AssetBundleManager() {
    // clear() keeps this capacity, so the repeated passes of UnloadAllUnusedResidentAssetBundles
    // reuse the storage.
    tmpStringList_.reserve(8);
    HOTFIX_CTOR(AssetBundleManagerHooks, this);
}

AssetBundleManager::~AssetBundleManager() = default;

// ---- life cycle -------------------------------------------------------------------------------

engine::Routine AssetBundleManager::Initialize() {
    // This is an ordinary function, not a coroutine: the hook is consulted at the call, and the
    // waiting is left to InitializeBody. Cleanup is split the same way.
    HOTFIX(AssetBundleManagerHooks, Initialize_0, engine::Routine, this);
    return InitializeBody();
}

// Both plain requests are queued before the first wait, so their transfers can overlap. They
// progress through Update, so awaiting this routine without running Update would not finish.
engine::Routine AssetBundleManager::InitializeBody() {
    manifest_ = std::make_shared<Manifest>();
    assetsPathMapping_ = std::make_shared<AssetsPathMapping>();
    Requester manifestRequest = RequestAssetBundleAsync(manifest_->get_AssetbundleName());
    Requester mapRequest = RequestAssetBundleAsync(assetsPathMapping_->get_AssetbundleName());

    // The request is null when a plain fetch under the same key is already pending; the manifest
    // then stays as constructed and the routine goes on.
    if (manifestRequest) {
        co_await manifestRequest;
        auto bundle = manifestRequest->get_assetbundle();
        manifest_->LoadFromAssetbundle(bundle);
        if (bundle) bundle->Unload(false);
        manifestRequest->Dispose();
    }
    if (mapRequest) {
        co_await mapRequest;
        // Turns false just when the map text was found but Initialize rejected it. A missing
        // bundle or text leaves it true, and residents are still marked.
        bool complete = true;
        if (auto bundle = mapRequest->get_assetbundle()) {
            if (auto text = bundle->LoadAsset<engine::TextAsset>(assetsPathMapping_->get_AssetName())) {
                complete = assetsPathMapping_->Initialize(text->text());
            }
            // The text object is no longer used here, so the bundle can go together with what was
            // loaded from it. Unloading before the map has been read would pull the text away.
            bundle->Unload(true);
        }
        // Disposing comes before the early exit, so the requester is given back whether or not the
        // map was accepted.
        mapRequest->Dispose();
        if (!complete) co_return;
    }
    MarkResidents();
}

// Marks names without loading anything: a resident bundle is still fetched on first demand, but a
// count of zero no longer releases it. Bundles matching RESIDENT_EXCLUSIONS stay unmarked and go
// when their last reference does.
void AssetBundleManager::MarkResidents() {
    const auto start = std::chrono::steady_clock::now();
    Logger::Log("AssetBundleResident start use {0}ms", MillisecondOfNow());
    int count = 0;
    for (const std::string& name : manifest_->GetAllAssetBundleNames()) {
        if (name.empty()) continue;
        bool excluded = false;
        for (const char* part : RESIDENT_EXCLUSIONS) excluded = excluded || name.find(part) != std::string::npos;
        if (excluded) continue;
        SetAssetBundleResident(name, true);
        ++count;
    }
    Logger::Log("{0}", count);
    Logger::Log("AssetBundleResident end use {0}ms", MillisecondOfNow());
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Logger::Log("AssetBundleResident Initialize use {0}ms", elapsed.count());
}

engine::Routine AssetBundleManager::Cleanup() {
    HOTFIX(AssetBundleManagerHooks, Cleanup_0, engine::Routine, this);
    return CleanupBody();
}

// Polls once per frame until Update has drained the three running lists. Emptying the caches
// earlier would take bundles and counts away from loads still under way.
engine::Routine AssetBundleManager::CleanupBody() {
    while (!prosessingWebRequester_.empty()) co_await engine::NextFrame{};
    while (!prosessingAssetBundleAsyncLoader_.empty()) co_await engine::NextFrame{};
    while (!prosessingAssetAsyncLoader_.empty()) co_await engine::NextFrame{};
    ClearAssetsCache();
    for (auto& [name, bundle] : assetbundlesCaching_) {
        // An entry can hold null, because a fetch that produced no bundle is cached too. Passing
        // false leaves the objects already loaded from the bundle alone.
        if (bundle) bundle->Unload(false);
    }
    assetbundlesCaching_.clear();
    assetbundleRefCount_.clear();
    assetbundleResident_.clear();
    // Holds describe references in assetbundleRefCount_, so the two must be emptied together; a
    // leftover hold would later give back references that newer loads took.
    dependencyHolds_.clear();
}

// The order of the steps lets a result travel down in one frame: a bundle cached in step 1 is
// there for the bundle loaders, and a bundle loader finished in step 2 is done when the asset
// loaders run.
void AssetBundleManager::Update() {
    HOTFIX(AssetBundleManagerHooks, Update_0, void, this);
    // 1. Web requests: complete the finished ones, then fill the free slots from the queue.
    CompleteWebRequests();

    // 2. Bundle loaders: a completed load gives back the reference on its own bundle.
    for (std::size_t i = prosessingAssetBundleAsyncLoader_.size(); i-- > 0;) {
        // Walking from the back means that removing index i shifts just the entries already
        // visited. Loaders appended during the walk wait for the next frame.
        AssetBundleAsyncLoader* loader = prosessingAssetBundleAsyncLoader_[i].get();
        loader->Update();
        if (!loader->IsDone()) continue;
        // A copy, because the list entry is removed below while the name is still needed.
        const std::string name = loadedNames_[i];
        // For a new bundle "a", the fetch and the load each take one reference, making 2. The
        // finished fetch lowers it to 1 and the finished loader to 0, which starts the delay.
        // Unloading right here would remove the bundle before the asset loaders of step 3 get
        // their turn.
        if (DecreaseReferenceCount(name) <= 0) StartCoroutine(DelayUnloadBody(name));
        // Keeps the loader alive past its removal from the list, so that Unhold still has an
        // object to work on.
        std::shared_ptr<AssetBundleAsyncLoader> done = prosessingAssetBundleAsyncLoader_[i];
        RemoveAt<decltype(prosessingAssetBundleAsyncLoader_), std::shared_ptr<AssetBundleAsyncLoader>>(
            prosessingAssetBundleAsyncLoader_, i);
        // Must go with the removal above: loadedNames_[i] belongs to the loader at the same index,
        // and a mismatch would lower the count of the wrong bundle.
        RemoveAt<decltype(loadedNames_), std::string>(loadedNames_, i);
        AssetBundleAsyncLoader::Unhold(done);
    }

    // 3. Asset loaders.
    for (std::size_t i = prosessingAssetAsyncLoader_.size(); i-- > 0;) {
        AssetAsyncLoader* loader = prosessingAssetAsyncLoader_[i].get();
        loader->Update();
        if (loader->IsDone()) {
            std::shared_ptr<AssetAsyncLoader> done = prosessingAssetAsyncLoader_[i];
            RemoveAt<decltype(prosessingAssetAsyncLoader_), std::shared_ptr<AssetAsyncLoader>>(
                prosessingAssetAsyncLoader_, i);
            AssetAsyncLoader::Unhold(done);
        }
    }
}

// May run more than once in a frame, since a finished request leaves the running list the first
// time it is seen. Both kinds of fetch share this list and part ways at get_noCache.
void AssetBundleManager::CompleteWebRequests() {
    for (std::size_t i = prosessingWebRequester_.size(); i-- > 0;) {
        Requester requester = prosessingWebRequester_[i];
        requester->Update();
        if (!requester->IsDone()) continue;
        RemoveAt<decltype(prosessingWebRequester_), Requester>(prosessingWebRequester_, i);
        const std::string key = requester->get_assetbundleName();
        if (requester->get_noCache()) {
            // Frees the key for a new plain request as soon as the transfer ends. The requester is
            // not disposed here, because its caller still has to read the result.
            Forget(plainRequesting_, key, requester);
            ResourceWebRequester::Unhold(requester);
            continue;
        }
        Forget(webRequesting_, key, requester);
        // The bundle enters the cache in the same step in which its pending entry goes, so
        // CreateAssetBundleAsync finds one or the other and does not start a second fetch. It must
        // also precede the unload below, which looks the bundle up in the cache.
        AddAssetBundleCache(key, requester->get_assetbundle());
        // Gives back the reference taken by CreateAssetBundleAsync. A load that wants the bundle
        // has its own, so 2 becomes 1; a fetch that no load joined goes from 1 to 0 and is
        // released below unless resident.
        const int count = DecreaseReferenceCount(key);
        Logger::Assert(count > 0, "AssetBundle creater done but no one need it!!!");
        if (count <= 0) UnloadAssetBundle(key, false, false, true);
        // A cached fetch is disposed by the manager, after its bundle has been handed to the
        // cache.
        requester->Dispose();
        ResourceWebRequester::Unhold(requester);
    }
    StartQueuedRequests();
}

void AssetBundleManager::StartQueuedRequests() {
    HOTFIX(AssetBundleManagerHooks, StartQueuedRequests_0, void, this);
    // With 3 requests running and 4 queued, this starts 2 and leaves 2 waiting. An empty queue
    // ends it early.
    while (static_cast<int>(prosessingWebRequester_.size()) < MAX_ASSETBUNDLE_CREATE_NUM &&
           !webRequesterQueue_.empty()) {
        Requester next = std::move(webRequesterQueue_.front());
        webRequesterQueue_.pop_front();
        next->Start();
        prosessingWebRequester_.push_back(std::move(next));
    }
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// would dangle after the first wait.
engine::Routine AssetBundleManager::DelayUnloadBody(std::string assetbundleName) {
    co_await engine::WaitForSeconds{UNLOAD_DELAY_SECONDS};
    // The count is checked again inside UnloadAssetBundle, so a bundle that was loaded anew during
    // the delay keeps its place.
    UnloadAssetBundle(assetbundleName, false, false, true);
}

// ---- queries ----------------------------------------------------------------------------------

std::shared_ptr<Manifest> AssetBundleManager::get_curManifest() {
    HOTFIX(AssetBundleManagerHooks, get_curManifest_0, std::shared_ptr<Manifest>, this);
    // Null until InitializeBody has begun; after that it exists but may not be filled yet while
    // its bundle is being fetched. Cleanup leaves it in place.
    return manifest_;
}

std::string AssetBundleManager::get_DownloadUrl() {
    HOTFIX(AssetBundleManagerHooks, get_DownloadUrl_0, std::string, this);
    // An unset address becomes an empty string, which DownloadAssetFileAsync treats as an error.
    return URLSetting::get_SERVER_RESOURCE_URL().value_or("");
}

bool AssetBundleManager::get_IsProsessRunning() {
    HOTFIX(AssetBundleManagerHooks, get_IsProsessRunning_0, bool, this);
    // Counts started work only. A request still waiting in webRequesterQueue_ does not make this
    // true; QueuedRequestCount shows those.
    return !prosessingWebRequester_.empty() || !prosessingAssetBundleAsyncLoader_.empty() ||
           !prosessingAssetAsyncLoader_.empty();
}

bool AssetBundleManager::IsAssetBundleResident(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, IsAssetBundleResident_0, bool, this, assetbundleName);
    return assetbundleResident_.contains(assetbundleName);
}

bool AssetBundleManager::IsAssetBundleLoaded(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, IsAssetBundleLoaded_0, bool, this, assetbundleName);
    // Tests for an entry, not for a usable bundle: a fetch that gave null also counts as loaded,
    // which keeps it from being fetched again until the entry is removed.
    return assetbundlesCaching_.contains(assetbundleName);
}

bool AssetBundleManager::IsAssetLoaded(const std::string& assetName) {
    HOTFIX(AssetBundleManagerHooks, IsAssetLoaded_0, bool, this, assetName);
    // Also true for an asset cached as none, so a known miss is not looked up again.
    return assetsCaching_.contains(assetName);
}

std::shared_ptr<engine::AssetBundle> AssetBundleManager::GetAssetBundleCache(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, GetAssetBundleCache_0, std::shared_ptr<engine::AssetBundle>, this, assetbundleName);
    const auto it = assetbundlesCaching_.find(assetbundleName);
    // Null means either no entry or an entry holding null; IsAssetBundleLoaded tells the two
    // apart.
    return it == assetbundlesCaching_.end() ? nullptr : it->second;
}

std::shared_ptr<engine::Object> AssetBundleManager::GetAssetCache(const std::string& assetName) {
    HOTFIX(AssetBundleManagerHooks, GetAssetCache_0, std::shared_ptr<engine::Object>, this, assetName);
    const auto it = assetsCaching_.find(assetName);
    return it == assetsCaching_.end() ? nullptr : it->second;
}

AssetBundleManager::Requester AssetBundleManager::GetAssetBundleAsyncCreater(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, GetAssetBundleAsyncCreater_0, Requester, this, assetbundleName);
    // When a cached and a plain fetch are pending under one name, the cached one wins. Queued
    // requests are found as well as running ones.
    if (const auto it = webRequesting_.find(assetbundleName); it != webRequesting_.end()) return it->second;
    const auto it = plainRequesting_.find(assetbundleName);
    return it == plainRequesting_.end() ? nullptr : it->second;
}

bool AssetBundleManager::MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                                      std::string& assetName) {
    HOTFIX_MAP_ASSET_PATH(AssetBundleManagerHooks, MapAssetPath_0, this, assetPath, assetbundleName, assetName);
    // Before initialization there is no map. Both outputs are cleared so that the caller does not
    // go on with values from an earlier call.
    if (!assetsPathMapping_) {
        assetbundleName.clear();
        assetName.clear();
        return false;
    }
    return assetsPathMapping_->MapAssetPath(assetPath, assetbundleName, assetName);
}

// ---- cache edits ------------------------------------------------------------------------------

void AssetBundleManager::SetAssetBundleResident(const std::string& assetbundleName, bool resident) {
    HOTFIX(AssetBundleManagerHooks, SetAssetBundleResident_0, void, this, assetbundleName, resident);
    if (resident) {
        assetbundleResident_.insert(assetbundleName);
    } else {
        // Clearing the mark releases nothing by itself; a bundle already at zero stays cached
        // until an unload call reaches it.
        assetbundleResident_.erase(assetbundleName);
    }
}

void AssetBundleManager::AddAssetCache(const std::string& assetName, const std::shared_ptr<engine::Object>& asset) {
    HOTFIX(AssetBundleManagerHooks, AddAssetCache_0, void, this, assetName, asset);
    assetsCaching_[assetName] = asset;
}

void AssetBundleManager::AddAssetbundleAssetsCache(const std::string& assetbundleName, const std::string& assetType) {
    HOTFIX(AssetBundleManagerHooks, AddAssetbundleAssetsCache_0, void, this, assetbundleName, assetType);
    if (!IsAssetBundleLoaded(assetbundleName)) {
        Logger::LogError("Try to add assets cache from unloaded assetbundle : " + assetbundleName);
        return;
    }
    if (!assetsPathMapping_) return;
    // Holding the pointer keeps the bundle object alive throughout the loop. It may be null, in
    // which case the mapped assets not yet cached are recorded as none.
    auto bundle = GetAssetBundleCache(assetbundleName);
    for (const std::string& path : assetsPathMapping_->GetAllAssetNames(assetbundleName)) {
        if (IsAssetLoaded(path)) continue;
        std::shared_ptr<engine::Object> asset;
        // Two forms of the path are in use: the bundle is asked by the converted one, while the
        // cache is keyed by the package path that IsAssetLoaded and LoadAssetAsync look up.
        const std::string assetsPath = AssetBundleUtility::PackagePathToAssetsPath(path);
        if (bundle) asset = bundle->LoadAsset(assetsPath, assetType);
        // An asset of another type is left for a request of its own: cached as none, it could
        // never be loaded while the bundle stays (an image beside a template loaded by type).
        if (!asset && !assetType.empty() && bundle && bundle->Contains(assetsPath)) continue;
        AddAssetCache(path, asset);
    }
}

void AssetBundleManager::ClearAssetsCache() {
    HOTFIX(AssetBundleManagerHooks, ClearAssetsCache_0, void, this);
    assetsCaching_.clear();
}

void AssetBundleManager::AddAssetBundleCache(const std::string& assetbundleName,
                                             const std::shared_ptr<engine::AssetBundle>& bundle) {
    HOTFIX(AssetBundleManagerHooks, AddAssetBundleCache_0, void, this, assetbundleName, bundle);
    // Overwrites an existing entry without unloading the bundle it held. CreateAssetBundleAsync
    // avoids that case by refusing names that are already loaded.
    assetbundlesCaching_[assetbundleName] = bundle;
}

void AssetBundleManager::RemoveAssetBundleCache(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, RemoveAssetBundleCache_0, void, this, assetbundleName);
    // Drops the entry without calling Unload; UnloadAssetBundle does that beforehand.
    assetbundlesCaching_.erase(assetbundleName);
}

int AssetBundleManager::GetReferenceCount(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, GetReferenceCount_0, int, this, assetbundleName);
    const auto it = assetbundleRefCount_.find(assetbundleName);
    return it == assetbundleRefCount_.end() ? 0 : it->second;
}

int AssetBundleManager::IncreaseReferenceCount(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, IncreaseReferenceCount_0, int, this, assetbundleName);
    // A missing entry starts at 0, so the first reference returns 1.
    return ++assetbundleRefCount_[assetbundleName];
}

int AssetBundleManager::DecreaseReferenceCount(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, DecreaseReferenceCount_0, int, this, assetbundleName);
    // Entries are kept only while positive: 2 becomes a stored 1, and 1 becomes 0 with the entry
    // erased. An uncounted name returns -1 and stores nothing, which is why callers test for <= 0.
    const int count = GetReferenceCount(assetbundleName) - 1;
    if (count <= 0) {
        assetbundleRefCount_.erase(assetbundleName);
    } else {
        assetbundleRefCount_[assetbundleName] = count;
    }
    return count;
}

// ---- loading ----------------------------------------------------------------------------------

std::shared_ptr<AssetBundleAsyncLoader> AssetBundleManager::LoadAssetBundleAsync(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, LoadAssetBundleAsync_0, std::shared_ptr<AssetBundleAsyncLoader>, this,
           assetbundleName);
    auto loader = AssetBundleAsyncLoader::Get();
    AssetBundleAsyncLoader::Hold(*loader);
    prosessingAssetBundleAsyncLoader_.push_back(loader);
    // The name the load counted, kept here: a script may dispose (and so clear) the loader first.
    loadedNames_.push_back(assetbundleName);
    // Stays without a value when there is no manifest yet, which the loader can tell from an empty
    // dependency list.
    std::optional<std::vector<std::string>> dependances;
    if (manifest_) {
        dependances = manifest_->GetAllDependencies(assetbundleName);
        bool held = false;
        // Nothing recurses into a dependency's own dependencies, so the manifest's list has to
        // name the indirect ones too. The bundle's own name is skipped, since a reference on
        // itself would keep it from reaching zero.
        for (const std::string& dependance : *dependances) {
            if (dependance.empty() || dependance == assetbundleName) continue;
            // This merely queues the fetch, so the load's reference on the next line is in place
            // before the fetch can complete. A newly fetched dependency therefore stands at 2, and
            // stays at 1 once it has arrived.
            CreateAssetBundleAsync(dependance);
            IncreaseReferenceCount(dependance);
            held = true;
        }
        // Goes up once per load, however many dependencies there are. Loading "a" twice with
        // dependencies "b" and "c" gives a hold of 2 and two load references on each, which
        // UnloadAssetBundle returns in two rounds.
        if (held) ++dependencyHolds_[assetbundleName];
    }
    loader->Init(assetbundleName, dependances);
    // Queued after the dependencies, so their fetches start first. If the bundle is already cached
    // or being fetched, this does nothing and the load just adds its reference.
    CreateAssetBundleAsync(assetbundleName);
    IncreaseReferenceCount(assetbundleName);
    return loader;
}

std::shared_ptr<AssetAsyncLoader> AssetBundleManager::LoadAssetAsync(const std::string& assetPath,
                                                                     const std::string& assetType) {
    HOTFIX(AssetBundleManagerHooks, LoadAssetAsync_0, std::shared_ptr<AssetAsyncLoader>, this, assetPath, assetType);
    std::string assetbundleName;
    std::string assetName;
    if (!MapAssetPath(assetPath, assetbundleName, assetName)) {
        Logger::LogError("No assetbundle at asset path :" + assetPath);
        return nullptr;
    }
    auto loader = AssetAsyncLoader::Get();
    AssetAsyncLoader::Hold(*loader);
    prosessingAssetAsyncLoader_.push_back(loader);
    // A cached asset, even one cached as none, needs no bundle load and takes no references. The
    // loader still passes through the list, so callers handle both cases alike.
    if (IsAssetLoaded(assetName)) {
        loader->Init(assetName, GetAssetCache(assetName));
    } else {
        loader->Init(assetName, LoadAssetBundleAsync(assetbundleName), assetType);
    }
    return loader;
}

// Returns true when it queued a new fetch, and only then takes the fetch's reference. On false the
// caller must still add its own if it needs the bundle to stay.
bool AssetBundleManager::CreateAssetBundleAsync(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, CreateAssetBundleAsync_0, bool, this, assetbundleName);
    if (IsAssetBundleLoaded(assetbundleName) || webRequesting_.contains(assetbundleName)) return false;
    auto requester = ResourceWebRequester::Get();
    requester->Init(assetbundleName, AssetBundleUtility::GetAssetBundleFileUrl(assetbundleName), false);
    ResourceWebRequester::Hold(*requester);
    webRequesting_[assetbundleName] = requester;
    webRequesterQueue_.push_back(requester);
    IncreaseReferenceCount(assetbundleName);
    return true;
}

// ---- plain fetches ----------------------------------------------------------------------------

AssetBundleManager::Requester AssetBundleManager::CreatePlainRequest(const std::string& key, const std::string& url) {
    HOTFIX(AssetBundleManagerHooks, CreatePlainRequest_0, Requester, this, key, url);
    // A second request is refused rather than given the pending requester, because its single
    // caller will dispose it. Server and packaged files both use the file path as key, so the same
    // path pending in one blocks the other. Callers must be ready for null.
    if (plainRequesting_.contains(key)) {
        Logger::LogError("Request is already pending : " + key);
        return nullptr;
    }
    auto requester = ResourceWebRequester::Get();
    requester->Init(key, url, true);
    ResourceWebRequester::Hold(*requester);
    plainRequesting_[key] = requester;
    webRequesterQueue_.push_back(requester);
    return requester;
}

AssetBundleManager::Requester AssetBundleManager::DownloadWebResourceAsync(const std::string& url) {
    HOTFIX(AssetBundleManagerHooks, DownloadWebResourceAsync_0, Requester, this, url);
    return CreatePlainRequest(url, url);
}

AssetBundleManager::Requester AssetBundleManager::DownloadAssetFileAsync(const std::string& filePath) {
    HOTFIX(AssetBundleManagerHooks, DownloadAssetFileAsync_0, Requester, this, filePath);
    const std::string base = get_DownloadUrl();
    if (base.empty()) {
        Logger::LogError("You should set download url first!!!");
        return nullptr;
    }
    // The parts are joined as they are, so the separator has to be in one of them: "res/" and
    // "a/b.bin" give "res/a/b.bin".
    return CreatePlainRequest(filePath, base + filePath);
}

AssetBundleManager::Requester AssetBundleManager::DownloadAssetBundleAsync(const std::string& filePath) {
    HOTFIX(AssetBundleManagerHooks, DownloadAssetBundleAsync_0, Requester, this, filePath);
    // Despite the name, the result is an ordinary plain fetch: it enters neither the bundle cache
    // nor the reference counts.
    return DownloadAssetFileAsync(filePath);
}

AssetBundleManager::Requester AssetBundleManager::RequestAssetFileAsync(const std::string& filePath,
                                                                        bool streamingAssetsOnly) {
    HOTFIX(AssetBundleManagerHooks, RequestAssetFileAsync_0, Requester, this, filePath, streamingAssetsOnly);
    const std::string url = streamingAssetsOnly ? AssetBundleUtility::GetStreamingAssetsFilePath(filePath)
                                                : AssetBundleUtility::GetAssetBundleFileUrl(filePath);
    // The leading "1 " in the log marks a lookup restricted to the packaged files.
    Logger::Log(streamingAssetsOnly ? "1 " + url : url);
    return CreatePlainRequest(filePath, url);
}

AssetBundleManager::Requester AssetBundleManager::RequestAssetBundleAsync(const std::string& assetbundleName) {
    HOTFIX(AssetBundleManagerHooks, RequestAssetBundleAsync_0, Requester, this, assetbundleName);
    return CreatePlainRequest(assetbundleName, AssetBundleUtility::GetAssetBundleFileUrl(assetbundleName));
}

// ---- unloading --------------------------------------------------------------------------------

bool AssetBundleManager::UnloadAssetBundle(const std::string& assetbundleName, bool unloadResident,
                                           bool unloadAllLoadedObjects, bool unloadDependencies) {
    HOTFIX(AssetBundleManagerHooks, UnloadAssetBundle_0, bool, this, assetbundleName, unloadResident,
           unloadAllLoadedObjects, unloadDependencies);
    // Returns false if the bundle is referenced or protected as resident. Past these two checks
    // the result is true, even if nothing was cached under the name.
    if (GetReferenceCount(assetbundleName) > 0) return false;
    if (IsAssetBundleResident(assetbundleName) && !unloadResident) return false;
    if (auto bundle = GetAssetBundleCache(assetbundleName)) {
        Logger::Log("unload res name [ " + assetbundleName + " ]");
        bundle->Unload(unloadAllLoadedObjects);
    }
    RemoveAssetBundleCache(assetbundleName);
    if (!unloadDependencies || !manifest_) return true;
    // Give back every dependency reference the loads of this bundle took, once per load; a
    // bundle no load holds dependencies for takes nothing away from the others.
    const auto holds = dependencyHolds_.find(assetbundleName);
    if (holds == dependencyHolds_.end()) return true;
    // The count is copied first, because erasing the entry invalidates the iterator.
    const int times = holds->second;
    dependencyHolds_.erase(holds);
    const std::vector<std::string> dependances = manifest_->GetAllDependencies(assetbundleName);
    for (int n = 0; n < times; ++n) {
        for (const std::string& dependance : dependances) {
            if (dependance.empty() || dependance == assetbundleName) continue;
            if (DecreaseReferenceCount(dependance) <= 0) {
                // A dependency reaching zero goes at once, without the delay, but a resident one
                // stays unless unloadResident is set. Passing false stops the release at this
                // level.
                UnloadAssetBundle(dependance, unloadResident, unloadAllLoadedObjects, false);
            }
        }
    }
    return true;
}

bool AssetBundleManager::UnloadUnusedAssetBundle(const std::string& assetbundleName, bool unloadAllLoadedObjects,
                                                 bool unloadDependencies) {
    HOTFIX(AssetBundleManagerHooks, UnloadUnusedAssetBundle_0, bool, this, assetbundleName, unloadAllLoadedObjects,
           unloadDependencies);
    if (GetReferenceCount(assetbundleName) > 0) return false;
    Logger::Assert(IsAssetBundleResident(assetbundleName), "Only resident abs can exist with ref count 0 !!!");
    // Passing true lifts the resident protection for this one release. The mark itself remains, so
    // the bundle is kept again after its next load.
    return UnloadAssetBundle(assetbundleName, true, unloadAllLoadedObjects, unloadDependencies);
}

int AssetBundleManager::UnloadAllUnusedResidentAssetBundles(bool unloadAllLoadedObjects, bool unloadDependencies) {
    HOTFIX(AssetBundleManagerHooks, UnloadAllUnusedResidentAssetBundles_0, int, this, unloadAllLoadedObjects,
           unloadDependencies);
    // Unreferenced bundles have no count entry, so they are found in the bundle cache: a loaded
    // bundle without references. Releasing one can free its dependencies, hence the repeat.
    int total = 0;
    for (;;) {
        // Names are gathered before anything is released, because UnloadAssetBundle erases from
        // assetbundlesCaching_ and would break a loop running over it.
        tmpStringList_.clear();
        for (const auto& [name, bundle] : assetbundlesCaching_) {
            const int count = GetReferenceCount(name);
            Logger::Log("---------------------->>>UnloadAllUnusedResidentAssetBundles assetbundleName = " + name +
                        "referenceCount = " + std::to_string(count));
            if (count <= 0) tmpStringList_.push_back(name);
        }
        int released = 0;
        for (const std::string& name : tmpStringList_) {
            // An earlier release in this pass may already have taken this bundle out as a
            // dependency, so its state is read again.
            if (!IsAssetBundleLoaded(name) || GetReferenceCount(name) > 0) continue;
            Logger::Assert(IsAssetBundleResident(name), "Only resident abs can exist with ref count 0 !!!");
            // Counts the bundles released directly; those that go inside the call as dependencies
            // are not added to the total.
            if (UnloadAssetBundle(name, true, unloadAllLoadedObjects, unloadDependencies)) ++released;
        }
        total += released;
        // Each counted release removes a cache entry, so the passes run out; one that releases
        // nothing ends the search.
        if (released == 0) return total;
    }
}

}  // namespace AssetBundles
