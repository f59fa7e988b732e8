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
// The commit rule: an update commits only when every bundle of the new manifest is on the device
// with its hash. A bundle streams into the staging folder inside the persistent "AssetBundles"
// folder and is checked against the server manifest's hash; UpdateFinish commits the staged set
// through UpdateJournal (the stored manifest moves last), so a kill leaves the old set or the new
// one. Anything less (a refused manifest, a bundle that cannot be staged, a commit that cannot be
// written, too little free space) keeps the old set and shows a notice. Every transfer is bounded
// by Limits (UpdateSettings, from app.json): a body ceiling, a stall time and a floor rate.
// A download pass runs as one batch on the web worker (engine::DownloadBatch), which streams
// each body to staging, checks its hash and refills the slot at once; the pump reads what happened
// once per frame. Signed metadata (app.json "update"."publicKeys") is checked before it is used; updated content
// that cannot start is rolled back (ContentRollback, ContentStartWatch); bundles an interrupted
// run staged for the same server manifest are kept (UpdateResume).
// Failures retry after a notice, without limit; retries are loops, not nested routines.
// Every operation carries a hook slot. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "engine/assets/Hash128.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Routine.h"
#include "engine/web/DownloadBatch.h"
#include "update/SignedMetadata.h"
#include "update/SizeList.h"
#include "update/UpdateSettings.h"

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

class AssetbundleUpdater : public engine::MonoBehaviour, public binding::Hookable {
    ENGINE_TYPE(AssetbundleUpdater, engine::MonoBehaviour)

public:
    static constexpr int MAX_DOWNLOAD_NUM = 5;
    // Build-time settings; plain statics so that a build (or a test) can set them before use.
    static inline int UPDATE_SIZE_LIMIT = 5242880;  // kilobytes
    static inline std::string CONST_LOGIN_SERVER;

    // The manifest, the size list and the version files are held in memory: at most this much
    // (and never more than Limits.maxBodyBytes).
    static constexpr std::uint64_t INDEX_FILE_BYTES = 64ull * 1024 * 1024;
    // Text id of the notice shown when the update does not fit the free space ({0} the size the
    // update needs, {1} the free space); an English text stands in when the table lacks it.
    static constexpr int NOT_ENOUGH_SPACE_TEXT = 22;

    // The launch chain sets these from app.json before it adds the component.
    static inline UpdateSettings Limits;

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
    // True once an update committed a new set in this run.
    bool get_updateCommitted() const { return updateCommitted_; }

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
    // Hands the pass's pending names to a download batch; false without an allowed address.
    bool StartBatch();
    // The check the web worker runs on each streamed body: the manifest's hash.
    static engine::DownloadBatch::Check StageCheck(
        std::unordered_map<std::string, std::pair<engine::Hash128, std::string>> expected);
    void TakeOffPending(const std::string& name);
    void CollectFinished(const engine::DownloadBatch::Result& result);
    void ShowProgress(const std::vector<engine::DownloadBatch::Running>& inFlight);

    // A server download of `name` with the stall limit and `maxBytes`; null (logged) without a
    // base URL or with one whose scheme the settings do not allow.
    std::shared_ptr<AssetBundles::ResourceWebRequester> Download(const std::string& name, std::uint64_t maxBytes);
    std::uint64_t ListedBytes(const std::string& name) const;
    // Why the server manifest just loaded cannot be used; none when it can.
    std::optional<std::string> RefuseHostManifest();
    // Waits, with the notice, until the pending bundles fit the persistent folder's free space.
    engine::Routine WaitForFreeSpace();
    // Stages the version and the manifest beside the bundles and commits the set; false (the old
    // set stays) when any of it cannot be written.
    bool CommitStaged();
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
    // The text of `id`, or `fallback` (logged) when the table lacks it.
    std::string Text(int id, std::string_view fallback = {}) const;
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
    bool updateCommitted_ = false;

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
