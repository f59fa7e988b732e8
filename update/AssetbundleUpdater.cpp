// Index: construction and screen | the chain (CheckUpdateOrDownloadGame, StartGame, DownloadGame)
// | server settings (GetUrlListAndCheckUpdate and its two paths) | resource update
// (CheckGameUpdate and its sub-steps) | the download pump | notices and HTTP.
#include "update/AssetbundleUpdater.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <span>

#include <fmt/format.h>

#include "binding/HookCall.h"
#include "binding/LuaRoutine.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "channel/ChannelManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/web/DownloadBatch.h"
#include "engine/web/WebRequest.h"
#include "launch/Logger.h"
#include "launch/SimpleHttp.h"
#include "launch/UINoticeTip.h"
#include "lua/XLuaManager.h"
#include "update/BuildUtils.h"
#include "update/ContentRollback.h"
#include "update/ContentStartWatch.h"
#include "update/DiskSpace.h"
#include "update/ServerUrlList.h"
#include "update/SizeList.h"
#include "update/UpdateFileNames.h"
#include "update/UpdateJournal.h"
#include "update/UpdateOptions.h"
#include "update/UpdateOutcome.h"
#include "update/UpdateResume.h"
#include "update/VersionRules.h"
#include "util/GameUtility.h"
#include "util/SharedUtilities.h"
#include "util/URLSetting.h"

using AssetBundles::AssetBundleManager;
using AssetBundles::Manifest;
using AssetBundles::ResourceWebRequester;
using GameChannel::ChannelManager;

namespace {

constexpr float URL_LIST_TIMEOUT_SECONDS = 10.0f;

using Clock = std::chrono::steady_clock;

long long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again: "a" to "aa" in "ba" gives "baa" and ends. `from` must not be empty, since an
// empty text is found at every position and the loop would never finish.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Carriage returns are erased anywhere in the text, not just at its ends, because the result is
// compared with other version texts character by character.
std::string TrimVersionText(const std::string& body) {
    std::string text(BuildUtils::TrimWhiteSpace(body));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A null request counts as an error too. Callers rely on this: once the returned text is empty
// they use the request without testing the pointer.
std::string ErrorOf(const std::shared_ptr<ResourceWebRequester>& request) {
    if (!request) return "no download url";
    return request->get_error().value_or("");
}

// Used for messages. Without a request there is no full address, so the resource server's base
// stands in.
std::string UrlOf(const std::shared_ptr<ResourceWebRequester>& request) {
    return request ? request->get_url() : URLSetting::get_SERVER_RESOURCE_URL().value_or("");
}

// The local server's base as "AssetBundleServerUrl.txt" holds it: an editor's line break or
// spaces around it are dropped, and a base without its final "/" gets one.
std::string ServerBase(const std::string& fileText) {
    std::string base(BuildUtils::TrimWhiteSpace(fileText));
    // An empty base stays empty instead of becoming a lone "/".
    if (!base.empty() && base.back() != '/') {
        Logger::Log("AssetBundleServerUrl.txt does not end with \"/\": using " + base + "/");
        base += '/';
    }
    return base;
}

AssetBundleManager* Bundles() { return AssetBundleManager::Instance(); }
ChannelManager* Channel() { return ChannelManager::instance(); }

// Version files, the manifest and the size list are held in memory as a whole, unlike bundles,
// which are streamed to disk. They therefore get their own limit, lowered further when the general
// body limit is smaller.
std::uint64_t IndexCap() {
    return std::min(AssetbundleUpdater::INDEX_FILE_BYTES, AssetbundleUpdater::Limits.maxBodyBytes);
}

}  // namespace

// ---- construction and screen ------------------------------------------------------------------

AssetbundleUpdater::AssetbundleUpdater() { HOTFIX_CTOR(AssetbundleUpdaterHooks, this); }

AssetbundleUpdater::~AssetbundleUpdater() = default;

// The widgets are looked up first; ShowSlider before BindScreen would have no slider to hide.
void AssetbundleUpdater::Awake() {
    HOTFIX(AssetbundleUpdaterHooks, Awake_0, void, this);
    BindScreen();
    ShowSlider(false);
}

void AssetbundleUpdater::Start() {
    HOTFIX(AssetbundleUpdaterHooks, Start_0, void, this);
    SetStatusText(1);
    SetProgressText("");
    // A first value only: InitLocalVersionBody replaces it with the path the version rule chooses.
    resVersionPath = VersionRules::PersistentFilePath(BuildUtils::ResVersionFileName);
}

void AssetbundleUpdater::OnDestroy() {
    HOTFIX(AssetbundleUpdaterHooks, OnDestroy_0, void, this);
    // What still runs of a pass is aborted with it.
    batch_.reset();
}

void AssetbundleUpdater::StartCheckUpdate() {
    HOTFIX(AssetbundleUpdaterHooks, StartCheckUpdate_0, void, this);
    Logger::Log("StartCheckUpdate");
    StartCoroutine(CheckUpdateOrDownloadGame());
}

void AssetbundleUpdater::DestroySelf() {
    HOTFIX(AssetbundleUpdaterHooks, DestroySelf_0, void, this);
    engine::Object::Destroy(gameObject(), 0.5f);
}

// Sizes are in KB and M is the largest unit: 1023 gives "1023K", 1024 gives "1.0M" and 1536 gives
// "1.5M".
std::string AssetbundleUpdater::KBSizeToString(int kbSize) {
    HOTFIX(AssetbundleUpdaterHooks, KBSizeToString_0, std::string, kbSize);
    if (kbSize < 1024) return std::to_string(kbSize) + "K";
    return fmt::format("{:.1f}M", static_cast<float>(kbSize) / 1024.0f);
}

// A snapshot built from members alone. The setters record the slider value and both text lines
// before they touch a widget, so the state is complete even when the loading screen lacks one.
AssetbundleUpdater::DownloadState AssetbundleUpdater::GetDownloadState() const {
    DownloadState state;
    state.isDownloading = isDownloading;
    state.downloadSize = downloadSize;
    state.totalDownloadCount = totalDownloadCount;
    state.finishedDownloadCount = finishedDownloadCount;
    state.bytefinish = bytefinish;
    state.progress = sliderValue_;
    state.sliderShown = sliderShown_;
    state.statusText = statusLine_;
    state.prograssText = counterLine_;
    return state;
}

std::string AssetbundleUpdater::Text(int id, std::string_view fallback) const {
    const auto it = URLSetting::UpdateTextConfig.find(id);
    if (it != URLSetting::UpdateTextConfig.end()) return it->second;
    // The texts are Lua data: a table missing an id must not stop the update.
    Logger::LogError("UpdateTextConfig has no text for id {0}", id);
    return std::string(fallback);
}

namespace {

// A missing root, path or component gives an empty reference and a log line. The setters test
// their widget before each use, so an incomplete loading screen costs display but does not stop
// the update.
template <class T>
engine::Ref<T> FindWidget(engine::GameObject* root, const char* path) {
    engine::GameObject* go = root ? root->FindChild(path) : nullptr;
    T* widget = go ? go->GetComponent<T>() : nullptr;
    if (!widget) Logger::LogError("Loading screen has no {0} at {1}", T::StaticTypeName(), path);
    return engine::Ref<T>(widget);
}

}  // namespace

void AssetbundleUpdater::BindScreen() {
    statusText = FindWidget<engine::Text>(gameObject(), "ContentRoot/LoadingDesc");
    prograssText = FindWidget<engine::Text>(gameObject(), "ContentRoot/BitPro");
    slider = FindWidget<engine::Slider>(gameObject(), "ContentRoot/SliderBar");
}

void AssetbundleUpdater::SetStatusText(int id) {
    statusLine_ = Text(id);
    if (statusText) statusText->SetText(statusLine_);
}

void AssetbundleUpdater::SetProgressText(const std::string& text) {
    counterLine_ = text;
    if (prograssText) prograssText->SetText(counterLine_);
}

void AssetbundleUpdater::SetSlider(float value) {
    sliderValue_ = value;
    if (slider) slider->SetValue(value);
}

void AssetbundleUpdater::ShowSlider(bool shown) {
    sliderShown_ = shown;
    if (slider) slider->gameObject()->SetActive(shown);
}

// ---- the chain --------------------------------------------------------------------------------

engine::Routine AssetbundleUpdater::CheckUpdateOrDownloadGame() {
    // A coroutine cannot contain a plain return, so the hook check stays in this ordinary function
    // and the steps live in a separate Body routine. The other hooked routines of this class are
    // split the same way; a new step belongs in the Body.
    HOTFIX(AssetbundleUpdaterHooks, CheckUpdateOrDownloadGame_0, engine::Routine, this);
    return CheckUpdateOrDownloadGameBody();
}

engine::Routine AssetbundleUpdater::CheckUpdateOrDownloadGameBody() {
    // Options and signing rules are read once here and hold for the whole run. The signed mark is
    // cleared with them, so a signature checked in an earlier run cannot vouch for the version
    // this run receives.
    options_ = UpdateOptions::Current();
    signing_ = SignedMetadata(options_);
    versionSigned_ = false;
    // 1. Local versions.
    const auto start = Clock::now();
    co_await InitLocalVersion();
    Logger::Log("InitLocalVersion use {0}ms", ElapsedMs(start));
    // 2. A fixed login server skips every check.
    if (!CONST_LOGIN_SERVER.empty()) {
        // With a fixed server no list is fetched and no content is replaced, but the start is
        // still watched: content committed in an earlier run may be starting for the first time
        // now.
        URLSetting::set_LOGIN_URL(CONST_LOGIN_SERVER);
        ContentStartWatch::Begin(options_.startTimeoutSeconds);
        co_await StartGame();
        co_return;
    }
    // 3. Server settings.
    const bool isInternalVersion = Channel()->IsInternalVersion();
    // Leaves its decision in needDownloadGame and needUpdateGame, which the steps below read. A
    // new package takes precedence: the content update is then not attempted.
    co_await GetUrlListAndCheckUpdate(isInternalVersion);
    // 4. A new package: the game does not start in this run.
    if (needDownloadGame) {
        co_await Notify(Text(2), Text(3), Text(4));
        co_await DownloadGame();
        co_return;
    }
    // 5. and 6.
    if (needUpdateGame) co_await CheckGameUpdate(isInternalVersion);
    // Only an outcome nobody has set is filled in. A KeptOld from a refused version, for example,
    // must survive to this point instead of being reported as up to date.
    if (UpdateOutcome::Get() == UpdateResult::None) UpdateOutcome::Set(UpdateResult::UpToDate);
    // Updated content that has not started yet is watched from here, so that a StartGame replaced
    // by the content's own hotfix counts too.
    ContentStartWatch::Begin(options_.startTimeoutSeconds);
    co_await StartGame();
}

engine::Routine AssetbundleUpdater::InitLocalVersion() {
    HOTFIX(AssetbundleUpdaterHooks, InitLocalVersion_0, engine::Routine, this);
    return InitLocalVersionBody();
}

// Finds the version the device holds. If the packaged version file cannot be read, the rule
// receives an empty text; it then settles the app version, the resource version and the path of
// the version file together, so the three agree.
engine::Routine AssetbundleUpdater::InitLocalVersionBody() {
    std::string streamingResVersion;
    auto request = Bundles()->RequestAssetFileAsync(BuildUtils::ResVersionFileName);
    if (request) {
        co_await request;
        if (ErrorOf(request).empty()) streamingResVersion = request->get_text();
        request->Dispose();
    }
    const VersionRules::LocalResVersion local = VersionRules::ApplyResVersionRule(streamingResVersion);
    clientAppVersion = local.clientAppVersion;
    clientResVersion = local.clientResVersion;
    resVersionPath = local.resVersionPath;
}

engine::Routine AssetbundleUpdater::StartGame() {
    HOTFIX(AssetbundleUpdaterHooks, StartGame_0, engine::Routine, this);
    return StartGameBody();
}

engine::Routine AssetbundleUpdater::StartGameBody() {
    SetStatusText(20);
    XLuaManager::Instance()->StartGame();
    util::SharedUtilities::Startup();
    // Asked with HasInstance first, so that no notice is created just to be destroyed.
    if (UINoticeTip::HasInstance()) UINoticeTip::Instance()->DestroySelf();
    gameStarted_ = true;
    co_return;
}

engine::Routine AssetbundleUpdater::DownloadGame() {
    HOTFIX(AssetbundleUpdaterHooks, DownloadGame_0, engine::Routine, this);
    return DownloadGameBody();
}

engine::Routine AssetbundleUpdater::DownloadGameBody() {
    // Anything but a local network, no connection included, brings one more notice before the
    // download page opens. The notice has a single button, so it delays the page and cannot cancel
    // it.
    if (engine::Application::internetReachability() != engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
        co_await Notify(Text(2), Text(6), Text(4));
    }
    engine::Application::OpenURL(URLSetting::get_APP_DOWNLOAD_URL().value_or(""));
}

// ---- server settings --------------------------------------------------------------------------

engine::Routine AssetbundleUpdater::GetUrlListAndCheckUpdate(bool isInternalVersion) {
    HOTFIX(AssetbundleUpdaterHooks, GetUrlListAndCheckUpdate_0, engine::Routine, this, isInternalVersion);
    return GetUrlListAndCheckUpdateBody(isInternalVersion);
}

engine::Routine AssetbundleUpdater::GetUrlListAndCheckUpdateBody(bool isInternalVersion) {
    // An internal build always goes on to the resource update and never asks for a new package;
    // the manifest comparison then finds what differs. Other builds decide both by comparing the
    // local version with the server's.
    if (isInternalVersion) {
        co_await InternalGetUrlList();
        needDownloadGame = false;
        if (Channel()->IsGooglePlay()) {
            needDownloadGame = false;
            engine::Debug::LogError("No support for local server download game for GooglePlay now !!!");
        }
        needUpdateGame = true;
    } else {
        co_await OutnetGetUrlList();
        needDownloadGame = BuildUtils::CheckIsNewVersion(clientAppVersion, URLSetting::get_SERVER_APP_VERSION());
        needUpdateGame = BuildUtils::CheckIsNewVersion(clientResVersion, URLSetting::get_SERVER_RES_VERSION());
    }
    // The order of these two calls matters. The signature rules can switch needUpdateGame off, or
    // on for a signed rollback, so the check against the version marked bad comes last: a rollback
    // that leads to that version is refused as well.
    co_await ApplySignedVersionRules();
    RefuseBadVersion();
    const auto value = [](const URLSetting::Text& t) { return t.value_or(""); };
    engine::Debug::Log(
        fmt::format("clientAppVersion=={0}|||serverappversion=={1}|||clientResVersion=={2}|||serverresversion=={3}",
                    clientAppVersion, value(URLSetting::get_SERVER_APP_VERSION()), clientResVersion,
                    value(URLSetting::get_SERVER_RES_VERSION())));
    Logger::Log(
        "LOGIN_URL = {0}\nREPORT_ERROR_URL = {1}\nAPP_DOWNLOAD_URL = {2}\nSERVER_RESOURCE_ADDR = {3}\n"
        "serverAppVersion = {4}\nserverResVersion = {5}\n",
        value(URLSetting::get_LOGIN_URL()), value(URLSetting::get_REPORT_ERROR_URL()),
        value(URLSetting::get_APP_DOWNLOAD_URL()), value(URLSetting::get_SERVER_RESOURCE_URL()),
        value(URLSetting::get_SERVER_APP_VERSION()), value(URLSetting::get_SERVER_RES_VERSION()));
}

engine::Routine AssetbundleUpdater::InternalGetUrlList() {
    HOTFIX(AssetbundleUpdaterHooks, InternalGetUrlList_0, engine::Routine, this);
    return InternalGetUrlListBody();
}

engine::Routine AssetbundleUpdater::InternalGetUrlListBody() {
    static constexpr const char* SERVER_URL_FILE = "AssetBundleServerUrl.txt";
    // 1. The packaged base address.
    std::string base;
    auto request = Bundles()->RequestAssetFileAsync(SERVER_URL_FILE);
    if (request) {
        co_await request;
        if (ErrorOf(request).empty()) base = ServerBase(request->get_text());
    }
    // 2. to 4.
    if (!Channel()->IsGooglePlay()) URLSetting::set_APP_DOWNLOAD_URL(base + Channel()->GetProductName() + ".apk");
    Logger::Log("InternalGetUrlList" + base);
    URLSetting::set_SERVER_RESOURCE_URL(base + "AssetBundles/");
    // 5.
    if (request) request->Dispose();
    // Both version files are fetched through Download, which reads the resource address set above,
    // so they cannot be requested earlier.
    co_await DownloadLocalServerAppVersion();
    co_await DownloadLocalServerResVersion();
}

engine::Routine AssetbundleUpdater::DownloadLocalServerAppVersion() {
    HOTFIX(AssetbundleUpdaterHooks, DownloadLocalServerAppVersion_0, engine::Routine, this);
    return DownloadLocalServerVersion(BuildUtils::AppVersionFileName, true);
}

engine::Routine AssetbundleUpdater::DownloadLocalServerResVersion() {
    HOTFIX(AssetbundleUpdaterHooks, DownloadLocalServerResVersion_0, engine::Routine, this);
    return DownloadLocalServerVersion(BuildUtils::ResVersionFileName, false);
}

// Fetches one version file and stores its text in the matching setting. A failure is shown once
// and not retried: the routine ends and the setting keeps its previous value. The app version is
// taken without a signature; the resource version needs one when signing is required.
engine::Routine AssetbundleUpdater::DownloadLocalServerVersion(const char* fileName, bool isApp) {
    auto request = Download(fileName, IndexCap());
    if (request) co_await request;
    const std::string error = ErrorOf(request);
    if (!error.empty()) {
        co_await DownloadFailed("Download :  ", request, fileName, error);
        co_return;
    }
    const std::string version = TrimVersionText(request->get_text());
    if (!isApp && signing_.Required()) {
        std::string refused;
        // No version is demanded here, because this file is what names the version. The check
        // stores the signed statement in signedVersion_, which the next test compares with the
        // text itself.
        co_await CheckServerSignature(fileName, request->get_bytes(), "", refused);
        // The signature covers the file's bytes and states a version beside them; both must name
        // the same one. A file reading 1.0.3 under a statement for 1.0.2 is refused.
        if (refused.empty() && version != signedVersion_.resVersion) {
            refused = "signature refused: the signature states resource version " + signedVersion_.resVersion;
        }
        if (!refused.empty()) {
            co_await DownloadFailed("Download :  ", request, fileName, refused);
            co_return;
        }
        versionSigned_ = true;
    }
    if (isApp) {
        URLSetting::set_SERVER_APP_VERSION(version);
    } else {
        URLSetting::set_SERVER_RES_VERSION(version);
    }
    request->Dispose();
}

engine::Routine AssetbundleUpdater::OutnetGetUrlList() {
    HOTFIX(AssetbundleUpdaterHooks, OutnetGetUrlList_0, engine::Routine, this);
    return OutnetGetUrlListBody();
}

engine::Routine AssetbundleUpdater::OutnetGetUrlListBody() {
    // "Run it again from its first step" is this loop: a server that fails a thousand times costs
    // a thousand notices, not a thousand nested routines.
    for (;;) {
        // 1. and 2.
        std::string status = "0";
        const std::string statusUrl = Channel()->GetIosStatusURL();
        // The status request is optional. Without an address, or when the request fails, the
        // status stays "0" and the list is still asked for.
        if (!statusUrl.empty()) {
            UrlListRecord statusRecord;
            co_await FetchUrlList(statusUrl, statusRecord);
            if (!statusRecord.isSuc) {
                co_await Notify("", Text(21), Text(4));
            } else {
                const std::string body(statusRecord.wwwbytes.begin(), statusRecord.wwwbytes.end());
                status = ServerUrlList::StatusOf(body, Channel()->get_resVersion());
            }
        }
        // 3. and 4.
        UrlListRecord record;
        const std::string listUrl = Channel()->GetStartUpURL(status);
        co_await FetchUrlList(listUrl, record);
        // A failed request is announced here, skips the signature step, and reaches the test
        // below, which restarts the loop without a second notice.
        if (!record.isSuc) co_await Notify("", Text(21), Text(4));
        if (record.isSuc && signing_.Required()) {
            std::string refused;
            // The raw bytes are checked before Apply turns them into settings, so a refused list
            // changes none. The statement lands in signedVersion_, which ApplySignedVersionRules
            // later compares with the version in force.
            co_await CheckUrlListSignature(listUrl, record.wwwbytes, refused, signedVersion_);
            if (!refused.empty()) {
                // Never a fallback to the unsigned list: the player is told and it is asked again.
                Logger::LogError("Refused the url list from {0} : {1}", SignedMetadata::SignatureUrl(listUrl), refused);
                co_await Notify("", Text(21), Text(4));
                continue;
            }
            versionSigned_ = true;
        }
        // 5. and 6.
        const std::string body(record.wwwbytes.begin(), record.wwwbytes.end());
        std::string refused;
        // Apply runs only on a list that arrived, since the first condition cuts the test short.
        // It writes the URLSetting values the callers read after this routine.
        if (!record.isSuc || !ServerUrlList::Apply(body, engine::Application::identifier(), Limits, &refused)) {
            Logger::LogError("Get url list for args {0} with err : {1}", "", "Deserialize url list null!");
            if (!refused.empty()) Logger::LogError("URL list refused: " + refused);
            // A list that came back but does not read waits for the same answer as a failed
            // request, instead of asking the server again at once, forever.
            if (record.isSuc) co_await Notify("", Text(21), Text(4));
            continue;
        }
        // 7.
        Logger::Log("OutnetGetUrlList == end");
        co_return;
    }
}

// ---- resource update --------------------------------------------------------------------------

engine::Routine AssetbundleUpdater::CheckGameUpdate(bool isInternal) {
    HOTFIX(AssetbundleUpdaterHooks, CheckGameUpdate_0, engine::Routine, this, isInternal);
    return CheckGameUpdateBody(isInternal);
}

// Runs the resource update in a fixed order: find the differing names, drop unusable ones, take
// over what is already staged, size the rest, ask, check the disk, download, commit. Each step
// works on the needDownloadList the one before it left, so moving a step changes what is counted
// or fetched.
engine::Routine AssetbundleUpdater::CheckGameUpdateBody(bool isInternal) {
    // 1. and 2.
    Logger::Log("Resource download url : " + URLSetting::get_SERVER_RESOURCE_URL().value_or(""));
    auto start = Clock::now();
    co_await CheckIfNeededUpdate(isInternal);
    Logger::Log("CheckIfNeededUpdate use {0}ms", ElapsedMs(start));
    // 3. and 4.
    FilterPendingNames();
    // Comes after the name filter, because staged files are looked up by these names, and before
    // the sizing, so that bundles already on disk are neither counted nor fetched.
    ResumeStaged();
    // An empty list still needs UpdateFinish: bundles resumed from an earlier run may wait for
    // their commit, and the manifest and the version are stored there too.
    if (needDownloadList.empty()) {
        Logger::Log("No resources to update...");
        co_await UpdateFinish();
        co_return;
    }
    // 5.
    start = Clock::now();
    co_await GetDownloadAssetBundlesSize();
    Logger::Log("GetDownloadAssetBundlesSize : {0}, use {1}ms", KBSizeToString(downloadSize), ElapsedMs(start));
    // 6. The prompt has no way to decline.
    if (ShowUpdatePrompt(downloadSize) || !isInternal) {
        co_await Notify(Text(15), ReplaceAll(Text(16), "{0}", KBSizeToString(downloadSize)), Text(4));
    }
    // Nothing is fetched that cannot fit.
    co_await WaitForFreeSpace();
    // 7.
    SetStatusText(17);
    SetSlider(0);
    ShowSlider(true);
    // Fixed before the first pass, because the pump removes names from the list as downloads
    // start. With 10 differing bundles of which 3 were already staged, the total is 7 and stays 7
    // through all retries.
    totalDownloadCount = static_cast<int>(needDownloadList.size());
    finishedDownloadCount = 0;
    Logger::Log("{0} resources to update...", totalDownloadCount);
    start = Clock::now();
    // 8.
    co_await StartUpdate();
    Logger::Log("Update use {0}ms", ElapsedMs(start));
    SetSlider(1);
    start = Clock::now();
    // 9.
    co_await UpdateFinish();
    Logger::Log("UpdateFinish use {0}ms", ElapsedMs(start));
}

// Names come from a manifest and are later joined to folder paths and addresses, so those the
// journal does not accept are logged and dropped. Empty names are dropped silently.
void AssetbundleUpdater::FilterPendingNames() {
    std::erase_if(needDownloadList, [](const std::string& name) {
        if (name.empty()) return true;
        if (UpdateJournal::IsAcceptedName(name)) return false;
        Logger::LogError("Refused bundle name outside its folder : " + name);
        return true;
    });
}

bool AssetbundleUpdater::ShowUpdatePrompt(int size) {
    HOTFIX(AssetbundleUpdaterHooks, ShowUpdatePrompt_0, bool, this, size);
    const bool onWifi =
        engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    // Size and limit are in KB. A limit of 0 or less means no prompt on a local network, but
    // elsewhere any size from 0 up passes the comparison and prompts. With a positive limit the
    // connection makes no difference: at 1024, a size of 1024 prompts and 1023 does not.
    if (UPDATE_SIZE_LIMIT <= 0 && onWifi) return false;
    return size >= UPDATE_SIZE_LIMIT;
}

engine::Routine AssetbundleUpdater::CheckIfNeededUpdate(bool isInternal) {
    HOTFIX(AssetbundleUpdaterHooks, CheckIfNeededUpdate_0, engine::Routine, this, isInternal);
    return CheckIfNeededUpdateBody(isInternal);
}

engine::Routine AssetbundleUpdater::CheckIfNeededUpdateBody(bool isInternal) {
    localManifest = Bundles()->get_curManifest();
    // A device without a manifest is compared as an empty one, so CompareTo always has an object
    // to work on.
    if (!localManifest) localManifest = std::make_shared<Manifest>();
    hostManifest = std::make_shared<Manifest>();
    // Cleared before the request, because empty bytes are the sign that no server manifest was
    // obtained. ResumeStaged and CommitStaged both test for it, and bytes of an earlier run would
    // let them go on with the wrong set.
    hostManifestBytes_.clear();
    co_await DownloadHostManifest(hostManifest->get_AssetbundleName(), isInternal);
    needDownloadList = localManifest->CompareTo(hostManifest);
}

engine::Routine AssetbundleUpdater::DownloadHostManifest(std::string downloadManifestUrl, bool isInternal) {
    HOTFIX(AssetbundleUpdaterHooks, DownloadHostManifest_0, engine::Routine, this, downloadManifestUrl, isInternal);
    return DownloadHostManifestBody(std::move(downloadManifestUrl), isInternal);
}

// Repeats until a manifest passes every check. An internal build gives up after the first failure
// and goes on with empty hostManifestBytes_, so it keeps its installed resources when its server
// is down.
engine::Routine AssetbundleUpdater::DownloadHostManifestBody(std::string name, bool isInternal) {
    for (;;) {
        auto request = Download(name, IndexCap());
        if (request) co_await request;
        std::string error = ErrorOf(request);
        std::shared_ptr<engine::AssetBundle> bundle = error.empty() ? request->get_assetbundle() : nullptr;
        // An answer that is no manifest bundle (an error page served as 200) would be stored as
        // the manifest and break the next start: it is a failed download.
        if (error.empty() && !bundle) error = "not a manifest bundle";
        // The signature must state the version the server announced, which ties this manifest to
        // that version; a correctly signed manifest of another release does not pass. Without
        // required signing the call returns at once and `error` stays empty.
        if (error.empty()) co_await CheckServerSignature(name, request->get_bytes(), SignedResVersion(), error);
        if (!error.empty()) {
            co_await DownloadFailed("Download host manifest :  ", request, name, error);
            if (isInternal) co_return;
            continue;
        }
        // The manifest is read out of the bundle before the bundle is unloaded.
        hostManifest->LoadFromAssetbundle(bundle);
        bundle->Unload(false);
        // A manifest the client itself refuses (a bundle that depends on itself, no manifest
        // asset, bad text, names that cannot be stored) would never leave the device whole: it
        // fails like a download, and nothing of it is kept.
        if (auto refused = RefuseHostManifest()) {
            hostManifest = std::make_shared<Manifest>();
            co_await DownloadFailed("Download host manifest :  ", request, name, "manifest refused: " + *refused);
            if (isInternal) co_return;
            continue;
        }
        // Stored only after all checks have passed. From here on the bytes being non-empty means
        // there is a set to commit, and exactly these bytes are staged as the new manifest.
        hostManifestBytes_ = request->get_bytes();
        hostManifest->SaveBytes(hostManifestBytes_);
        request->Dispose();
        co_return;
    }
}

// No value means the manifest is accepted; otherwise the text is the reason shown in the log.
std::optional<std::string> AssetbundleUpdater::RefuseHostManifest() {
    const auto manifest = hostManifest->get_assetbundleManifest();
    if (!manifest) return std::string("the bundle holds no manifest the client accepts");
    return UpdateFileNames::ManifestNamesError(manifest->GetAllAssetBundles());
}

engine::Routine AssetbundleUpdater::GetDownloadAssetBundlesSize() {
    HOTFIX(AssetbundleUpdaterHooks, GetDownloadAssetBundlesSize_0, engine::Routine, this);
    return GetDownloadAssetBundlesSizeBody();
}

// Fills bundleSizes_ and the total for the prompt. Unlike the version files it is asked for again
// after each failure, in internal builds too, so the update does not go on without a list.
engine::Routine AssetbundleUpdater::GetDownloadAssetBundlesSizeBody() {
    for (;;) {
        auto request = Download(BuildUtils::AssetBundlesSizeFileName, IndexCap());
        if (request) co_await request;
        std::string error = ErrorOf(request);
        if (error.empty()) {
            co_await CheckServerSignature(BuildUtils::AssetBundlesSizeFileName, request->get_bytes(),
                                          SignedResVersion(), error);
        }
        if (!error.empty()) {
            co_await DownloadFailed("Download assetbundls_size :  ", request, BuildUtils::AssetBundlesSizeFileName,
                                    error);
            continue;
        }
        std::string text = request->get_text();
        request->Dispose();
        downloadSize = 0;
        bundleSizes_ = SizeList::Parse(std::move(text));
        const std::string bundleDir = VersionRules::PersistentBundleFolder();
        std::int64_t total = 0;
        for (const std::string& name : needDownloadList) {
            const auto it = bundleSizes_.find(name);
            // A bundle without an entry adds nothing to the total but is still downloaded.
            if (it == bundleSizes_.end()) {
                Logger::LogError("no assetbundle size info : " + name);
                continue;
            }
            // A partial an interruption left (kept for this manifest) is continued: the prompt
            // counts only what remains of it.
            std::int64_t listed = it->second;
            std::error_code ec;
            const auto partial = std::filesystem::file_size(UpdateJournal::StagingPath(bundleDir, name), ec);
            const auto partialKB = static_cast<std::int64_t>(partial / 1024);
            // Listed at 5000 KB with a partial of 3072000 bytes (3000 KB), a bundle counts as 2000
            // KB. A partial as large as the listed size or larger is not subtracted, so the entry
            // never falls to zero or below. The error code is tested first, since the size is
            // meaningless when the file does not exist.
            if (!ec && partialKB > 0 && partialKB < listed) listed -= partialKB;
            total += listed;
        }
        // Summed in 64 bits and clamped, because downloadSize is an int and a plain conversion of
        // a huge list could turn negative.
        downloadSize = static_cast<int>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
        co_return;
    }
}

engine::Routine AssetbundleUpdater::StartUpdate() {
    HOTFIX(AssetbundleUpdaterHooks, StartUpdate_0, engine::Routine, this);
    return StartUpdateBody();
}

engine::Routine AssetbundleUpdater::StartUpdateBody() {
    for (;;) {
        // 1. One pass: the pump clears isDownloading once nothing is in flight.
        batch_.reset();
        // Setting the flag is what starts the work: Update sees it on a following frame, finds no
        // batch and builds one from needDownloadList. This routine only waits for Update to clear
        // the flag.
        isDownloading = true;
        hasError = false;
        while (isDownloading) co_await engine::NextFrame{};
        // 2. and 3.
        if (needDownloadList.empty()) co_return;
        // After the notice the next pass takes just the names still pending; bundles finished
        // earlier stay staged.
        co_await Notify(Text(13), Text(19), Text(12));
    }
}

engine::Routine AssetbundleUpdater::UpdateFinish() {
    HOTFIX(AssetbundleUpdaterHooks, UpdateFinish_0, engine::Routine, this);
    return UpdateFinishBody();
}

engine::Routine AssetbundleUpdater::UpdateFinishBody() {
    // 1.
    SetStatusText(20);
    // 2. and 3. The version and the manifest are staged beside the bundles and the whole set is
    // committed at once, the stored manifest last. A commit that cannot be written keeps the old
    // set and is offered again after the retry notice.
    while (!CommitStaged()) co_await Notify(Text(13), Text(19), Text(12));
    // 4.
    AssetBundleManager* bundles = Bundles();
    // The order counts: the bundle manager is set up again on the committed files, the Lua bundle
    // is loaded through it, and only then does Lua restart. Restarting earlier would run scripts
    // from before the update.
    co_await bundles->Cleanup();
    co_await bundles->Initialize();
    // 5.
    XLuaManager* lua = XLuaManager::Instance();
    const std::string luaBundle = lua->get_AssetbundleName();
    bundles->SetAssetBundleResident(luaBundle, true);
    if (auto loader = bundles->LoadAssetBundleAsync(luaBundle)) {
        co_await loader;
        loader->Dispose();
    }
    // 6.
    lua->Restart();
    lua->StartHotfix(false);
}

// Makes the staged files the installed set. False means the commit failed and should be offered
// again, which UpdateFinishBody does in a loop. True also covers the case with nothing to commit,
// so it does not by itself mean that content changed.
bool AssetbundleUpdater::CommitStaged() {
    const std::string bundleDir = VersionRules::PersistentBundleFolder();
    if (!hostManifest || hostManifestBytes_.empty()) {
        // No server manifest (an internal build whose server failed): there is no new set, and
        // the version stored stays with the set it belongs to.
        Logger::Log("No server manifest: the installed resources stay in use");
        stagedNames_.clear();
        return true;
    }
    const std::string serverResVersion = URLSetting::get_SERVER_RES_VERSION().value_or("");
    // A copy, so that stagedNames_ survives a failed commit and the retry offers the same bundles.
    // Version and manifest names are appended to the copy, the manifest last.
    std::vector<std::string> commit = stagedNames_;
    bool staged = true;
    // Without a version the bundles and the manifest are still committed, while the stored version
    // file is left alone.
    if (serverResVersion.empty()) {
        Logger::LogError("The server's resource version is unset: the stored one stays");
    } else {
        const std::span<const std::uint8_t> text(reinterpret_cast<const std::uint8_t*>(serverResVersion.data()),
                                                 serverResVersion.size());
        staged = UpdateJournal::Stage(bundleDir, BuildUtils::ResVersionFileName, text);
        commit.push_back(BuildUtils::ResVersionFileName);
    }
    const std::string manifestName = hostManifest->get_AssetbundleName();
    // Tried only if the version could be staged, so one failed write is enough to stop the commit
    // below.
    staged = staged && UpdateJournal::Stage(bundleDir, manifestName, hostManifestBytes_);
    commit.push_back(manifestName);
    // The files the commit replaces are kept until the new content has started once.
    const std::string persistentDir = engine::Application::persistentDataPath();
    // True when at least one bundle is new. A commit of just the version and the manifest keeps no
    // files for a rollback and is reported as UpToDate.
    const bool changes = !stagedNames_.empty();
    if (staged && changes) {
        // Must run before Commit, while the old files are still in place, and before
        // clientResVersion is changed below, because that is the version to return to.
        ContentRollback::Keep(persistentDir, commit, serverResVersion, clientResVersion, hostManifestBytes_);
    }
    if (!staged || !UpdateJournal::Commit(bundleDir, commit)) {
        // The old files were never replaced, so the copies kept for a rollback are dropped; the
        // next attempt makes them again.
        if (changes) ContentRollback::Discard(persistentDir);
        UpdateOutcome::Set(UpdateResult::KeptOld, "the update could not be committed");
        Logger::LogError("Update not committed: the installed resources stay in use");
        return false;
    }
    // The record for resuming is ended only now. Ending it before the commit would lose the staged
    // bundles if the application stopped in between.
    UpdateResume::End(persistentDir);
    UpdateOutcome::Set(changes ? UpdateResult::Updated : UpdateResult::UpToDate);
    stagedNames_.clear();
    updateCommitted_ = true;
    // The version in memory and the channel's copy follow the commit and never run ahead of it.
    if (!serverResVersion.empty()) clientResVersion = serverResVersion;
    Channel()->set_resVersion(clientResVersion);
    return true;
}

engine::Routine AssetbundleUpdater::WaitForFreeSpace() {
    // No body can pass the ceiling, whatever the list claims.
    std::uint64_t listed = 0;
    // Counts the full listed size of each pending bundle, even where a partial file already
    // exists, so the need is rather too high than too low. Bundles without a listed size count as
    // 0.
    for (const std::string& name : needDownloadList) listed += std::min(ListedBytes(name), Limits.maxBodyBytes);
    // The free space is measured again after every notice, so the update goes on as soon as the
    // player has made room.
    for (;;) {
        const std::uint64_t needed = listed + Limits.diskMarginBytes;
        const std::optional<std::uint64_t> free = DiskSpace::FreeBytes(VersionRules::PersistentBundleFolder());
        // A file system that cannot be asked is tried: a write that fails is a failed download.
        if (!free || *free >= needed) co_return;
        const auto kb = [](std::uint64_t bytes) {
            // Limited before the conversion, because KBSizeToString takes an int.
            return KBSizeToString(static_cast<int>(std::min<std::uint64_t>(bytes / 1024, INT_MAX)));
        };
        Logger::LogError("Not enough free space for the update: it needs " + std::to_string(needed) + " bytes, " +
                         std::to_string(*free) + " are free");
        std::string content =
            Text(NOT_ENOUGH_SPACE_TEXT, "Not enough free storage: the update needs {0}, {1} is free.");
        // Each placeholder is filled on its own, so a translated text may put them in either order
        // or leave one out.
        content = ReplaceAll(ReplaceAll(content, "{0}", kb(needed)), "{1}", kb(*free));
        co_await Notify(Text(13), content, Text(12));
    }
}

// ---- the download pump ------------------------------------------------------------------------

void AssetbundleUpdater::Update() {
    HOTFIX(AssetbundleUpdaterHooks, Update_0, void, this);
    if (!isDownloading) return;
    // The web worker starts the pass's bundles, streams each to its staging file and checks its
    // hash by itself, starting the next at once; the frame only reads what happened since the last.
    if (!batch_ && !StartBatch()) {
        // A batch that cannot be built ends the pass as a failed one. The pending list is
        // untouched, so StartUpdateBody shows its notice and tries again.
        hasError = true;
        isDownloading = false;
        ShowProgress({});
        return;
    }
    engine::DownloadBatch::Progress progress = batch_->Take();
    // Started names must be taken off before results are collected. A download can start and fail
    // between two frames and then appears in both lists; in the other order CollectFinished would
    // put the name back and this loop would remove it, and the bundle would never be retried.
    for (const std::string& name : progress.started) TakeOffPending(name);
    for (const engine::DownloadBatch::Result& result : progress.finished) CollectFinished(result);
    // Once a download failed no new one starts in this pass.
    if (hasError) {
        // Running downloads may still finish after this. The pass therefore ends when the batch
        // reports idle, not at the first error, and what they deliver is still collected.
        batch_->Stop();
    } else {
        batch_->Refill();
    }
    if (progress.idle) {
        isDownloading = false;
        batch_.reset();
    }
    // Works on the local progress copy, so it does not matter that the batch may already be gone.
    ShowProgress(progress.inFlight);
}

// Turns the pending list into one batch. Every false comes before the batch is created, so a
// refusal leaves nothing running.
bool AssetbundleUpdater::StartBatch() {
    const std::string base = Bundles()->get_DownloadUrl();
    if (base.empty() || !Limits.IsAllowedUrl(URLSetting::get_SERVER_RESOURCE_URL().value_or(""))) {
        Logger::LogError("Resource server address refused (allowed schemes: http, https or as app.json sets): " + base);
        return false;
    }
    const std::string bundleDir = VersionRules::PersistentBundleFolder();
    // Names are fetched from the end of the pending list first.
    std::vector<engine::DownloadBatch::Item> items;
    items.reserve(needDownloadList.size());
    std::unordered_map<std::string, std::pair<engine::Hash128, std::string>> expected;
    // The index is compared before it is lowered, which lets an unsigned counter run down to 0: a
    // list of three gives 2, 1, 0.
    for (std::size_t i = needDownloadList.size(); i-- > 0;) {
        const std::string& name = needDownloadList[i];
        const std::string staging = UpdateJournal::StagingPath(bundleDir, name);
        // A name without a staging path refuses the whole pass, not just this bundle.
        if (staging.empty()) return false;
        // Streamed to its staging file: memory stays flat whatever the body's size.
        // A partial an interruption left (kept by UpdateResume) is continued with a range, up to a
        // plausible size: the listed one with its slack, never past the body ceiling.
        const std::uint64_t listed = ListedBytes(name);
        // Three cases. With a body limit of 1000000 bytes, a listed size that comes to 1200000
        // with its slack gives 1000000, and one that comes to 600000 stays 600000. An unlisted
        // bundle starts at 0 and takes the body limit. If that limit is 0 as well, the ceiling
        // stays 0.
        std::uint64_t ceiling = listed > 0 ? listed + UpdateSettings::LISTED_SIZE_SLACK_BYTES : 0;
        if (Limits.maxBodyBytes > 0 && (ceiling == 0 || ceiling > Limits.maxBodyBytes)) ceiling = Limits.maxBodyBytes;
        items.push_back({name, base + name, Limits.maxBodyBytes, staging, Limits.floorBytesPerSecond,
                         Limits.floorGraceSeconds, listed, true, ceiling});
        // The expected hash comes from the server's manifest, not from the server's answer, so a
        // body is measured against the list of this update. The staging path goes along so that
        // the check can delete the file.
        expected[name] = {hostManifest ? hostManifest->GetAssetBundleHash(name) : engine::Hash128{}, staging};
    }
    // Both containers are moved from here and must not be used afterwards.
    batch_ = std::make_unique<engine::DownloadBatch>(std::move(items), MAX_DOWNLOAD_NUM, Limits.stallSeconds,
                                                     StageCheck(std::move(expected)));
    batch_->Start();
    return true;
}

// Builds the check applied to each downloaded body. The lambda returns an empty text to accept the
// bundle or the reason for refusing it. It owns the map by move and does not capture the updater,
// so it needs no lock and does not depend on the updater's lifetime.
engine::DownloadBatch::Check AssetbundleUpdater::StageCheck(
    std::unordered_map<std::string, std::pair<engine::Hash128, std::string>> expected) {
    // Runs on the web worker: it touches only its own copy of the hashes and the staging file.
    return [expected = std::move(expected)](const std::string& name, engine::DownloadBatch::Body& body) -> std::string {
        const auto it = expected.find(name);
        if (it == expected.end()) return "not a bundle of this update";
        // The staging file is deleted on a mismatch. Left in place, it would be taken for a
        // partial download and the next attempt would continue wrong content.
        if (body.hash != it->second.first) {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::u8path(it->second.second), ec);
            return "content hash " + body.hash.ToString() + " does not match the manifest's " +
                   it->second.first.ToString();
        }
        return {};
    };
}

void AssetbundleUpdater::TakeOffPending(const std::string& name) {
    // Searched from the end, because StartBatch hands names out in that order and the match is
    // usually right there. A reverse iterator's base() points one element further on: in [a, b, c]
    // with b found, base() is c and std::next(it).base() is b, the one to erase. A name not in the
    // list is ignored.
    const auto it = std::find(needDownloadList.rbegin(), needDownloadList.rend(), name);
    if (it != needDownloadList.rend()) needDownloadList.erase(std::next(it).base());
}

// Sorts one result: a good bundle joins stagedNames_ for the commit, a failed one goes back to the
// pending list and marks the pass as failed.
void AssetbundleUpdater::CollectFinished(const engine::DownloadBatch::Result& result) {
    if (result.error.empty()) {
        // The size list only sizes the prompt and the total; the hash decides.
        const std::uint64_t listed = ListedBytes(result.name);
        // A larger bundle than listed is logged but kept. An unlisted bundle has a listed size of
        // 0, so it is reported once it exceeds the slack alone.
        if (result.bytes > listed + UpdateSettings::LISTED_SIZE_SLACK_BYTES) {
            engine::Debug::LogWarning("Bundle " + result.name + " is " + std::to_string(result.bytes) +
                                      " bytes, more than its listed " + std::to_string(listed));
        }
        bytefinish += static_cast<std::int64_t>(result.bytes);
        stagedNames_.push_back(result.name);
        Logger::Log("Finish downloading file : " + result.name + "\n from url : " + result.url);
        ++finishedDownloadCount;
    } else {
        Logger::LogError("Error when downloading file : " + result.name + "\n from url : " + result.url +
                         "\n err : " + result.error);
        hasError = true;
        // Appended at the end, where the next pass begins, so a failed bundle is among the first
        // to be retried.
        needDownloadList.push_back(result.name);
    }
}

void AssetbundleUpdater::ShowProgress(const std::vector<engine::DownloadBatch::Running>& inFlight) {
    // Every bundle has the same share of the bar whatever its size. With 4 bundles, 1 finished and
    // two running at 0.5 and 0.25, the bar stands at 0.25 + 0.125 + 0.0625 = 0.4375. The test
    // avoids a division by zero when the total is 0.
    const float slice = totalDownloadCount > 0 ? 1.0f / static_cast<float>(totalDownloadCount) : 0.0f;
    float partial = 0.0f;
    for (const auto& running : inFlight) {
        partial += slice * running.progress;
        Logger::Log("downloadingRequest[i].url :" + running.url +
                    " downloadingRequest[i].progress : " + fmt::format("{}", running.progress));
    }
    const float progress = static_cast<float>(finishedDownloadCount) * slice + partial;
    Logger::Log("progressValue : " + fmt::format("{}", progress) + "  tmpProgress : " + fmt::format("{}", partial));
    SetSlider(progress);
    // 3145728 finished bytes of a 12288 KB update with 1 of 4 bundles done read "3.0M/12.0M(1/4)".
    // The bytes grow when a bundle finishes, while the bar also moves with running ones.
    SetProgressText(KBSizeToString(static_cast<int>(bytefinish / 1024)) + "/" + KBSizeToString(downloadSize) + "(" +
                    std::to_string(finishedDownloadCount) + "/" + std::to_string(totalDownloadCount) + ")");
}

// Shows the retry notice, then logs and disposes the request, so callers must not use it
// afterwards; whether to try again is left to them. The parameters are taken by value because the
// routine is suspended while the notice is open, and references to a caller's temporaries could be
// gone by then.
engine::Routine AssetbundleUpdater::DownloadFailed(std::string what, std::shared_ptr<ResourceWebRequester> request,
                                                   std::string name, std::string error) {
    const std::string url = UrlOf(request);
    if (request) name = request->get_assetbundleName();
    co_await Notify(Text(13), Text(14), Text(12));
    Logger::LogError(what + name + "\n from url : " + url + "\n err : " + error);
    if (request) request->Dispose();
}

// The address is checked before each request. A refused one gives null, which ErrorOf reports as
// "no download url", so callers treat it like any failed download. `maxBytes` limits the size of
// the answer.
std::shared_ptr<ResourceWebRequester> AssetbundleUpdater::Download(const std::string& name, std::uint64_t maxBytes) {
    const std::string base = URLSetting::get_SERVER_RESOURCE_URL().value_or("");
    if (!Limits.IsAllowedUrl(base)) {
        Logger::LogError("Resource server address refused (allowed schemes: http, https or as app.json sets): " + base);
        return nullptr;
    }
    auto request = Bundles()->DownloadAssetBundleAsync(name);
    if (request) request->SetTransferLimits(Limits.stallSeconds, maxBytes);
    return request;
}

// The size list is in KB, so an entry of 3 gives 3072 bytes; widening before the multiplication
// keeps large entries from overflowing. A result of 0 means the size is unknown, which covers a
// missing entry as well as one of zero or less.
std::uint64_t AssetbundleUpdater::ListedBytes(const std::string& name) const {
    const auto it = bundleSizes_.find(name);
    if (it == bundleSizes_.end() || it->second <= 0) return 0;
    return static_cast<std::uint64_t>(it->second) * 1024;
}

// ---- notices and HTTP -------------------------------------------------------------------------

engine::Routine AssetbundleUpdater::Notify(std::string title, std::string content, std::string button) {
    UINoticeTip* tip = UINoticeTip::Instance();
    tip->ShowOneButtonTip(title, content, button, nullptr);
    co_await tip->WaitForResponse();
}

// Serves the status, the url list and the list's signature alike. `record` is a reference written
// after the wait, so the caller must keep it alive by awaiting this routine, as the callers here
// do. An answer with an empty body counts as failed, so isSuc also promises that there are bytes.
engine::Routine AssetbundleUpdater::FetchUrlList(std::string url, UrlListRecord& record) {
    // The callback may outlive this routine (the updater can be destroyed mid-request), so it
    // fills a record of its own that the routine copies once complete.
    auto shared = std::make_shared<UrlListRecord>();
    SimpleHttp::HttpGet(
        url, {}, {},
        [shared](std::shared_ptr<engine::WebRequest> www) {
            std::string reason;
            if (!www) {
                reason = "www null";
            } else if (!www->error().empty()) {
                reason = www->error();
            } else if (www->bytes().empty()) {
                reason = "bytes length 0";
            } else {
                shared->wwwbytes = www->bytes();
                shared->isSuc = true;
            }
            if (!shared->isSuc) Logger::LogError("Get url list for args {0} with err : {1}", "", reason);
            shared->GetUrlListComplete = true;
        },
        URL_LIST_TIMEOUT_SECONDS);
    while (!shared->GetUrlListComplete) co_await engine::NextFrame{};
    record = std::move(*shared);
}

void AssetbundleUpdater::ResumeStaged() {
    const std::string bundleDir = VersionRules::PersistentBundleFolder();
    stagedNames_.clear();
    if (hostManifestBytes_.empty() || !hostManifest) {
        // Without a server manifest nothing tells which set the staged files belong to, so they
        // are thrown away.
        UpdateJournal::DiscardStaging(bundleDir);
        return;
    }
    // Bundles an interrupted run staged for this same server manifest are not fetched again.
    UpdateResume::Begin(engine::Application::persistentDataPath(), bundleDir, hostManifestBytes_);
    // Names found complete are no longer to be fetched, which can leave needDownloadList empty;
    // the caller tests for that next.
    stagedNames_ = UpdateResume::TakeStaged(bundleDir, *hostManifest, needDownloadList);
}

// Stops an update to a version that failed to start earlier, which would otherwise be downloaded
// and fail again at each launch. The game goes on with the installed content. Any other server
// version passes, so publishing a new one ends the block.
void AssetbundleUpdater::RefuseBadVersion() {
    if (!needUpdateGame) return;
    const std::string server = URLSetting::get_SERVER_RES_VERSION().value_or("");
    const std::string bad = ContentRollback::BadVersion(engine::Application::persistentDataPath());
    // An empty server version is let through first, since it would equal an empty mark when no
    // version is marked bad.
    if (server.empty() || server != bad) return;
    Logger::LogError("Resource version {0} could not start before; it is not applied again", server);
    needUpdateGame = false;
    UpdateOutcome::Set(UpdateResult::KeptOld, "resource version " + server + " is marked bad");
}

// ---- signed metadata --------------------------------------------------------------------------

namespace {

// The signature file's text, or the reason it cannot be had.
std::string SignatureText(const std::shared_ptr<ResourceWebRequester>& request, std::string& error) {
    error = ErrorOf(request);
    if (!error.empty()) return {};
    const auto& bytes = request->get_bytes();
    // The text is returned even when it is too large, so callers must look at `error` before using
    // it.
    if (bytes.size() > MetadataSignature::MAX_FILE_BYTES) error = "signature file too large";
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The server's version setting as it stands, whatever its source; it proves nothing by itself.
// ApplySignedVersionRules compares it with the signed statement before an update is allowed.
std::string AssetbundleUpdater::SignedResVersion() const { return URLSetting::get_SERVER_RES_VERSION().value_or(""); }

// Fetches the signature file beside `name` and checks the data against it. `error` is written on
// refusal only, so the caller passes it in empty and reads empty as accepted. Data and names are
// copied, because the routine is suspended during the download.
engine::Routine AssetbundleUpdater::CheckServerSignature(std::string name, std::vector<std::uint8_t> data,
                                                         std::string expectedVersion, std::string& error) {
    if (!signing_.Required()) co_return;
    const std::string sigName = name + std::string(MetadataSignature::FILE_SUFFIX);
    auto request = Download(sigName, MetadataSignature::MAX_FILE_BYTES);
    if (request) co_await request;
    std::string fetchError;
    const std::string text = SignatureText(request, fetchError);
    if (request) request->Dispose();
    MetadataSignature::Statement statement;
    // A signature that could not be fetched is refused like a wrong one; otherwise a server could
    // avoid the check by leaving the file out.
    std::string why = fetchError.empty() ? signing_.Check(data, text, name, expectedVersion, statement)
                                         : "no signature " + sigName + " (" + fetchError + ")";
    if (!why.empty()) {
        error = "signature refused: " + why;
        co_return;
    }
    Logger::Log("Signature verified : {0} (resource version {1})", name, statement.resVersion);
    // Only the version file's statement is kept. The manifest and the size list are checked
    // against that version and must not replace it.
    if (name == BuildUtils::ResVersionFileName) signedVersion_ = statement;
}

// Does the same for the url list, but through FetchUrlList, because the list has its own full
// address and is read before the resource server's address is known. The name checked is the one
// SignedMetadata derives from the address.
engine::Routine AssetbundleUpdater::CheckUrlListSignature(std::string url, std::vector<std::uint8_t> data,
                                                          std::string& error, MetadataSignature::Statement& statement) {
    UrlListRecord record;
    co_await FetchUrlList(SignedMetadata::SignatureUrl(url), record);
    if (!record.isSuc) {
        error = "no signature";
        co_return;
    }
    const std::string text(record.wwwbytes.begin(), record.wwwbytes.end());
    error = signing_.Check(data, text, SignedMetadata::PublishedName(url), "", statement);
    if (error.empty()) {
        Logger::Log("Signature verified : {0} (resource version {1})", SignedMetadata::PublishedName(url),
                    statement.resVersion);
    }
}

// Has the last word on needUpdateGame when signing is required, after the plain version
// comparison. It can end in three ways: the update is dropped for want of a signed version, turned
// on by a signed rollback, or dropped as an unsigned downgrade. In other cases the flag stays as
// it was.
engine::Routine AssetbundleUpdater::ApplySignedVersionRules() {
    if (!signing_.Required()) co_return;
    const std::string server = SignedResVersion();
    // The version in force must be the one the signature states (a signed list without
    // "res_ver" leaves the setting as it was): nothing else tells which manifest belongs to it.
    if (!versionSigned_ || server.empty() || server != signedVersion_.resVersion) {
        // Remembered before the flag is cleared, so that the player sees a notice only if an
        // update was really due.
        const bool wanted = needUpdateGame;
        needUpdateGame = false;
        if (wanted) {
            Logger::LogError("No signed resource version (server {0}, signed {1}): the content is not updated", server,
                             signedVersion_.resVersion);
            UpdateOutcome::Set(UpdateResult::KeptOld, "no signed resource version");
            co_await Notify(Text(13), Text(14), Text(12));
        }
        co_return;
    }
    // Going from 1.0.5 to 1.0.3 is not a newer version, so the comparison before left the flag off
    // in an external build. A signed rollback mark turns it on; without the mark the same step is
    // refused below.
    if (SignedMetadata::IsRollback(clientResVersion, server, signedVersion_.rollback)) {
        Logger::Log("Signed rollback of the resource version from {0} to {1}", clientResVersion, server);
        needUpdateGame = true;
    } else if (SignedMetadata::IsRefusedDowngrade(clientResVersion, server, signedVersion_.rollback)) {
        Logger::LogError("Refused resource version {0}: lower than the installed {1} and not signed as a rollback",
                         server, clientResVersion);
        // Needed above all for internal builds, where the flag is set without comparing versions.
        needUpdateGame = false;
        UpdateOutcome::Set(UpdateResult::KeptOld, "a signed lower resource version was refused");
        co_await Notify(Text(13), Text(14), Text(12));
    }
}
