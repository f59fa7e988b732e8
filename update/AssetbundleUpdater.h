#pragma once
// AssetbundleUpdater: the launch screen's component that runs the update chain (read the local
// versions, learn the servers' addresses and versions, then send the player to a new package,
// bring the bundles up to date, or go straight on) and finally starts the game in Lua. It drives
// the loading screen ("ContentRoot/LoadingDesc", "ContentRoot/BitPro", "ContentRoot/SliderBar"
// under its object) and shows its notices through the notice dialog; every text comes by id from
// URLSetting::UpdateTextConfig.
//
//   StartCheckUpdate()        CheckUpdateOrDownloadGame: InitLocalVersion -> (CONST_LOGIN_SERVER:
//                             StartGame) | GetUrlListAndCheckUpdate -> DownloadGame | CheckGameUpdate
//                             -> StartGame
//   CheckGameUpdate           host manifest -> comparison -> size list -> prompt -> download passes
//                             (the per-frame pump, MAX_DOWNLOAD_NUM at a time) -> UpdateFinish
//
// The bundles of a download pass run as one batch on the web worker, which refills a finished
// slot at once and checks each body against the server manifest's hash and stages it inside the
// persistent "AssetBundles" folder off the main thread; the pump reads what happened once per
// frame. UpdateFinish commits the staged set through UpdateJournal
// (the stored manifest moves last), so a kill leaves the old set or the new one. Every transfer
// the updater starts fails after Limits.stallSeconds without a byte and beyond a size cap.
// Failures retry after a notice, without limit; retries are loops, not nested routines.
// Every operation carries a hook slot. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/HookSlot.h"
#include "engine/assets/Hash128.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Routine.h"
#include "engine/web/DownloadBatch.h"
#include "update/SignedMetadata.h"
#include "update/SizeList.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine
namespace AssetBundles {
class Manifest;
class ResourceWebRequester;
}  // namespace AssetBundles

#define ASSETBUNDLE_UPDATER_HOOKS(OP, CTOR) \
    CTOR()                                  \
    OP(Awake, 0)                            \
    OP(Start, 0)                            \
    OP(Update, 0)                           \
    OP(OnDestroy, 0)                        \
    OP(StartCheckUpdate, 0)                 \
    OP(DestroySelf, 0)                      \
    OP(KBSizeToString, 0)                   \
    OP(CheckUpdateOrDownloadGame, 0)        \
    OP(InitLocalVersion, 0)                 \
    OP(GetUrlListAndCheckUpdate, 0)         \
    OP(InternalGetUrlList, 0)               \
    OP(DownloadLocalServerAppVersion, 0)    \
    OP(DownloadLocalServerResVersion, 0)    \
    OP(OutnetGetUrlList, 0)                 \
    OP(CheckGameUpdate, 0)                  \
    OP(CheckIfNeededUpdate, 0)              \
    OP(DownloadHostManifest, 0)             \
    OP(GetDownloadAssetBundlesSize, 0)      \
    OP(StartUpdate, 0)                      \
    OP(UpdateFinish, 0)                     \
    OP(ShowUpdatePrompt, 0)                 \
    OP(DownloadGame, 0)                     \
    OP(StartGame, 0)
BINDING_HOOK_TABLE(AssetbundleUpdaterHooks, "AssetbundleUpdater", ASSETBUNDLE_UPDATER_HOOKS);

// Caps of the transfers the updater starts. A bundle may be its size-list figure plus
// `marginBytes`; a bundle the list does not size, `unlistedBundleBytes`; the manifest, the
// size list and the version files, `indexBytes`.
struct UpdateTransferLimits {
    int stallSeconds = 30;
    std::uint64_t marginBytes = 64 * 1024;
    std::uint64_t unlistedBundleBytes = 512ull * 1024 * 1024;
    std::uint64_t indexBytes = 64ull * 1024 * 1024;
};

class AssetbundleUpdater : public engine::MonoBehaviour {
    ENGINE_TYPE(AssetbundleUpdater, engine::MonoBehaviour)

public:
    static constexpr int MAX_DOWNLOAD_NUM = 5;
    // Bodies up to this size are checked and staged on the web worker, larger ones in the frame.
    static constexpr std::uint64_t WORKER_STAGE_LIMIT = 256 * 1024;
    // Build-time settings; plain statics so that a build (or a test) can set them before use.
    static inline int UPDATE_SIZE_LIMIT = 5242880;  // kilobytes
    static inline std::string CONST_LOGIN_SERVER;

    using TransferLimits = UpdateTransferLimits;
    static inline TransferLimits Limits;

    // The completion record of one URL-list request.
    struct UrlListRecord {
        bool isSuc = false;
        std::vector<std::uint8_t> wwwbytes;
        bool GetUrlListComplete = false;
    };

    // What the loading screen shows, for the player's progress display.
    struct DownloadState {
        bool isDownloading = false;
        int downloadSize = 0;  // kilobytes
        int totalDownloadCount = 0;
        int finishedDownloadCount = 0;
        std::int64_t bytefinish = 0;
        float progress = 0;
        bool sliderShown = false;
        std::string statusText;
        std::string prograssText;
    };

    AssetbundleUpdater();
    ~AssetbundleUpdater() override;

    void Awake() override;
    void Start() override;
    // The download pump, while a download pass runs.
    void Update() override;
    void OnDestroy() override;

    void StartCheckUpdate();
    // Destroys the launch screen object half a second later.
    void DestroySelf();
    static std::string KBSizeToString(int kbSize);

    engine::Routine CheckUpdateOrDownloadGame();
    engine::Routine InitLocalVersion();
    engine::Routine GetUrlListAndCheckUpdate(bool isInternalVersion);
    engine::Routine InternalGetUrlList();
    engine::Routine DownloadLocalServerAppVersion();
    engine::Routine DownloadLocalServerResVersion();
    engine::Routine OutnetGetUrlList();
    engine::Routine CheckGameUpdate(bool isInternal);
    engine::Routine CheckIfNeededUpdate(bool isInternal);
    engine::Routine DownloadHostManifest(std::string downloadManifestUrl, bool isInternal);
    engine::Routine GetDownloadAssetBundlesSize();
    engine::Routine StartUpdate();
    engine::Routine UpdateFinish();
    bool ShowUpdatePrompt(int downloadSize);
    engine::Routine DownloadGame();
    engine::Routine StartGame();

    DownloadState GetDownloadState() const;
    bool get_needDownloadGame() const { return needDownloadGame; }
    bool get_needUpdateGame() const { return needUpdateGame; }
    const std::string& get_clientAppVersion() const { return clientAppVersion; }
    const std::string& get_clientResVersion() const { return clientResVersion; }
    const std::string& get_resVersionPath() const { return resVersionPath; }
    const std::vector<std::string>& get_needDownloadList() const { return needDownloadList; }
    // True once StartGame has run (the chain's end on every road but the package download).
    bool get_gameStarted() const { return gameStarted_; }

private:
    engine::Routine CheckUpdateOrDownloadGameBody();
    engine::Routine InitLocalVersionBody();
    engine::Routine GetUrlListAndCheckUpdateBody(bool isInternalVersion);
    engine::Routine InternalGetUrlListBody();
    engine::Routine DownloadLocalServerVersion(const char* fileName, bool isApp);
    engine::Routine OutnetGetUrlListBody();
    engine::Routine CheckGameUpdateBody(bool isInternal);
    engine::Routine CheckIfNeededUpdateBody(bool isInternal);
    engine::Routine DownloadHostManifestBody(std::string name, bool isInternal);
    engine::Routine GetDownloadAssetBundlesSizeBody();
    engine::Routine StartUpdateBody();
    engine::Routine UpdateFinishBody();
    engine::Routine DownloadGameBody();
    engine::Routine StartGameBody();

    // Download pump steps.
    // Hands the pass's pending names to a download batch; false without a download address.
    bool StartBatch();
    // The check the web worker runs on each body: the manifest's hash, then the staged write.
    static engine::DownloadBatch::Check StageCheck(std::unordered_map<std::string, engine::Hash128> hashes);
    void TakeOffPending(const std::string& name);
    void CollectFinished(engine::DownloadBatch::Result& result);
    // The manifest's hash, then the staged write; the error, or "".
    static std::string CheckAndStage(const std::string& bundleDir, const std::string& name,
                                     const engine::Hash128& expected, std::span<const std::uint8_t> bytes);
    void ShowProgress(const std::vector<engine::DownloadBatch::Running>& inFlight);

    // A server download of `name` with the stall limit and `maxBytes`; null without a base URL.
    std::shared_ptr<AssetBundles::ResourceWebRequester> Download(const std::string& name, std::uint64_t maxBytes);
    std::uint64_t BundleCap(const std::string& name) const;
    // The failure notice (13, 14, 12), then the error line "<what><name>\n from url : ...".
    engine::Routine DownloadFailed(std::string what, std::shared_ptr<AssetBundles::ResourceWebRequester> request,
                                   std::string name, std::string error);
    // Drops empty names and names that would leave the persistent folder.
    void FilterPendingNames();

    // One URL-list request through the HTTP helper (10 s time-out); fills `record`.
    engine::Routine FetchUrlList(std::string url, UrlListRecord& record);
    // The one-button notice, then the wait for its answer.
    engine::Routine Notify(std::string title, std::string content, std::string button);

    // Signed metadata (a no-op without keys). The signature of a server file fetched beside it;
    // `error` gets the reason when `data` is refused (a missing signature included).
    engine::Routine CheckServerSignature(std::string name, std::vector<std::uint8_t> data, std::string expectedVersion,
                                         std::string& error);
    // The same for the URL list fetched from `url`; fills `statement` on success.
    engine::Routine CheckUrlListSignature(std::string url, std::vector<std::uint8_t> data, std::string& error,
                                          MetadataSignature::Statement& statement);
    // After the server settings: refuses a signed downgrade, applies a signed rollback.
    engine::Routine ApplySignedVersionRules();
    // The server resource version the signed manifest and size list must name.
    std::string SignedResVersion() const;

    // Loading screen.
    std::string Text(int id) const;
    void SetStatusText(int id);
    void SetProgressText(const std::string& text);
    void SetSlider(float value);
    void ShowSlider(bool shown);
    void BindScreen();

    std::string resVersionPath;
    std::string clientAppVersion;
    std::string clientResVersion;
    bool needDownloadGame = false;
    bool needUpdateGame = false;
    bool isDownloading = false;
    bool hasError = false;
    std::shared_ptr<AssetBundles::Manifest> localManifest;
    std::shared_ptr<AssetBundles::Manifest> hostManifest;
    std::vector<std::string> needDownloadList;
    // The pass's transfers (the in-flight list), run by the web worker.
    std::unique_ptr<engine::DownloadBatch> batch_;
    int downloadSize = 0;
    int totalDownloadCount = 0;
    int finishedDownloadCount = 0;
    std::int64_t bytefinish = 0;

    // Loading-screen widgets, found under the component's object; a missing one is logged and
    // the screen goes on without it.
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> prograssText;
    // What the screen shows (kept for GetDownloadState, also without widgets).
    std::string statusLine_;
    std::string counterLine_;
    float sliderValue_ = 0;
    bool sliderShown_ = false;

    std::vector<std::uint8_t> hostManifestBytes_;
    SizeList::Table bundleSizes_;
    std::vector<std::string> stagedNames_;  // finished bundles of this update, in order
    bool gameStarted_ = false;

    // A server version that could not start before is not applied again.
    void RefuseBadVersion();
    // Keeps the bundles an interrupted run staged for the same server manifest, off the list.
    void ResumeStaged();

    UpdateOptions options_;
    SignedMetadata signing_;
    // What the signed URL list or version file stated.
    MetadataSignature::Statement signedVersion_;
    bool versionSigned_ = false;
};
