#pragma once
// ResourceWebRequester: one pooled fetch of one URL (a server address, a file:// URL or a plain
// path) through the engine's web request. The bundle manager creates, queues, starts and advances
// requesters; the caller of a plain fetch (noCache) reads bytes/text/error/assetbundle once it is
// done and then disposes it, which returns it to the pool. Each requester carries a Sequence
// number, 1 for the first ever made, kept across reuse. Every operation carries a hook slot.
// Main thread only; the pool and the counter are not locked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/HookSlot.h"
#include "bundles/ResourceAsyncOperation.h"
#include "engine/assets/Hash128.h"
#include "util/ObjectPool.h"

struct LuaPrivateFields;

namespace engine {
class AssetBundle;
class WebRequest;
}  // namespace engine

namespace AssetBundles {

#define RESOURCE_WEB_REQUESTER_HOOKS(OP, CTOR) \
    CTOR()                                     \
    OP(Get, 0)                                 \
    OP(Recycle, 0)                             \
    OP(Init, 0)                                \
    OP(Start, 0)                               \
    OP(Update, 0)                              \
    OP(IsDone, 0)                              \
    OP(Progress, 0)                            \
    OP(get_Sequence, 0)                        \
    OP(get_noCache, 0)                         \
    OP(set_noCache, 0)                         \
    OP(get_assetbundleName, 0)                 \
    OP(set_assetbundleName, 0)                 \
    OP(get_url, 0)                             \
    OP(set_url, 0)                             \
    OP(get_assetbundle, 0)                     \
    OP(get_bytes, 0)                           \
    OP(get_text, 0)                            \
    OP(get_error, 0)                           \
    OP(Dispose, 0)                             \
    OP(ResetPool, 0)                           \
    OP(SetTransferLimits, 0)                   \
    OP(SetFloorRate, 0)                        \
    OP(SetBodyFile, 0)                         \
    OP(get_bodySize, 0)                        \
    OP(get_bodyHash, 0)
BINDING_HOOK_TABLE(ResourceWebRequesterHooks, "AssetBundles.ResourceWebRequester", RESOURCE_WEB_REQUESTER_HOOKS);

class ResourceWebRequester : public ResourceAsyncOperation,
                             public std::enable_shared_from_this<ResourceWebRequester>,
                             public util::Poolable {
public:
    friend struct ::LuaPrivateFields;  // registers the private state for hotfix bodies

    using Bytes = std::vector<std::uint8_t>;

    // Made by Get (public for the pool's make_shared only).
    ResourceWebRequester();
    ~ResourceWebRequester() override;

    // The oldest idle requester, or a new one numbered one past the last.
    static std::shared_ptr<ResourceWebRequester> Get();
    // Appends to the pool; a requester already pooled is not added twice.
    static void Recycle(const std::shared_ptr<ResourceWebRequester>& requester);

    void Init(const std::string& name, const std::string& url, bool noCache = false);
    // Before Start (Init clears them): a transfer silent for `lowSpeedSeconds` fails, and so does
    // a body longer than `maxBytes`; 0 leaves either check off.
    void SetTransferLimits(int lowSpeedSeconds, std::uint64_t maxBytes);
    // Before Start (Init clears it): the transfer fails once it has run longer than `graceSeconds`
    // plus the larger of `expectedBytes` and what it received over `bytesPerSecond`.
    void SetFloorRate(std::uint64_t bytesPerSecond, int graceSeconds, std::uint64_t expectedBytes);
    // Before Start (Init clears it): the body is streamed to `path` instead of memory (bytes and
    // text stay empty); a failed fetch leaves no file there.
    void SetBodyFile(const std::string& path);
    // Creates and sends the engine's GET request for `url`.
    void Start();
    void Update() override;
    bool IsDone() override;
    // 0 before Start, the download progress while running, exactly 1 once done.
    float Progress() override;

    int get_Sequence();
    bool get_noCache();
    std::string get_assetbundleName();
    std::string get_url();
    // A new engine bundle from the downloaded bytes on every read (none for a failed fetch or
    // bytes that are not a bundle): read it once. The requester keeps what it made until Dispose.
    std::shared_ptr<engine::AssetBundle> get_assetbundle();
    const Bytes& get_bytes();
    std::string get_text();
    // None unless the fetch failed or got an HTTP error status.
    std::optional<std::string> get_error();
    // Once done: the size and XXH3-128 of the body, in memory or in the body file.
    std::uint64_t get_bodySize();
    engine::Hash128 get_bodyHash();

    // Releases the engine request and returns the requester to the pool.
    void Dispose() override;

    // Empties the pool and restarts the numbering (a fresh run; tests).
    static void ResetPool();

    static std::size_t PoolSize() { return pool_.IdleCount(); }
    // The manager holds an operation from queuing it until it is out of its lists: a Dispose
    // meanwhile returns it to the pool only at the last Unhold.
    static void Hold(ResourceWebRequester& requester) { pool_.Hold(requester); }
    static void Unhold(const std::shared_ptr<ResourceWebRequester>& requester) { pool_.Unhold(requester); }

private:
    void set_noCache(bool value);
    void set_assetbundleName(const std::string& value);
    void set_url(const std::string& value);

    std::shared_ptr<engine::WebRequest> request_;
    std::vector<std::shared_ptr<engine::AssetBundle>> madeBundles_;
    bool isOver_ = false;
    int sequence_ = 0;
    bool noCache_ = false;
    std::string assetbundleName_;
    std::string url_;
    int lowSpeedSeconds_ = 0;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t floorBytesPerSecond_ = 0;
    int floorGraceSeconds_ = 0;
    std::uint64_t expectedBytes_ = 0;
    std::string bodyFile_;
    Bytes hookedBytes_;

    static inline util::ObjectPool<ResourceWebRequester> pool_{
        [] { return std::make_shared<ResourceWebRequester>(); }, {}, util::PoolClearing::Never};
    static inline int sequenceCounter_ = 0;
};

}  // namespace AssetBundles
