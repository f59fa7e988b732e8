#include "launch/chain/GameLaunch.h"

#include <lua.hpp>

#include "audio/AudioManager.h"
#include "binding/HookCall.h"
#include "binding/LuaEnv.h"
#include "binding/LuaRoutine.h"
#include "binding/LuaStack.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/ResourceWebRequester.h"
#include "channel/ChannelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Screen.h"
#include "launch/Logger.h"
#include "launch/LoggerHelper.h"
#include "launch/UINoticeTip.h"
#include "lua/XLuaManager.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"
#include "update/ContentRollback.h"
#include "update/UpdateJournal.h"
#include "update/UpdateOutcome.h"
#include "update/UpdateSettings.h"
#include "update/VersionRules.h"
#include "util/URLSetting.h"

namespace {

using AssetBundles::AssetBundleManager;
using GameChannel::ChannelManager;

// The clock is a function-local static, built on first use, so it is ready even for a caller that
// runs during static initialisation.
GameLaunch::Clock& StepClock() {
    static GameLaunch::Clock clock;
    return clock;
}

std::chrono::system_clock::time_point Now() {
    const auto& clock = StepClock();
    return clock ? clock() : std::chrono::system_clock::now();
}

// One timed step: the start noted at construction, the step's message logged by Done with {0}
// as the whole milliseconds since then.
class StepTiming {
public:
    StepTiming() : start_(Now()) {}
    void Done(std::string_view message) const {
        // The cast cuts off fractions: a step of 12.9 ms is logged as 12.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start_);
        Logger::Log(message, static_cast<long long>(elapsed.count()));
    }

private:
    std::chrono::system_clock::time_point start_;
};

// Each script stores the required module's result in a global, which the Fill functions below read
// back. Both text scripts assign the same global, GameTestMain, so FillUpdateTextConfig need not
// know which one ran.
constexpr const char* LAN_TYPES_SCRIPT = "AllLanTypes = require \"Global/AllLanTypes\"";
constexpr const char* JP_TEXT_SCRIPT = "GameTestMain = require \"Global/UpdateTextConfig_JP\"";
constexpr const char* LAN_TEXT_SCRIPT = "GameTestMain = require \"Global/LanBeforeLuaConfig_{0}\"";
constexpr const char* LANG_TYPE_KEY = "LANG_TYPE";
constexpr const char* DEFAULT_LAN_KEY = "Default";

// Visits the string-keyed (or integer-keyed) entries of a global table; a missing global or one
// that is not a table visits nothing. Keys of other types are skipped, never converted in place
// (which would derail the traversal).
template <class Visit>
void ForEachGlobalEntry(const char* global, Visit&& visit) {
    XLuaManager* host = XLuaManager::Instance();
    binding::LuaEnv* env = host ? host->GetLuaEnv() : nullptr;
    if (!env || env->IsDisposed()) return;
    // Held for the whole traversal, so `visit` runs under the environment's lock.
    std::lock_guard lock(env->Mutex());
    lua_State* L = env->L();
    // Neither exit below pops the global's value itself; that is left to this guard.
    binding::StackGuard guard(L);
    if (lua_getglobal(L, global) != LUA_TTABLE) return;
    lua_pushnil(L);
    // lua_next takes the key off the top and pushes the next key and its value, so `visit` finds
    // the key at -2 and the value at -1. It must leave the stack at the same height, or the table
    // is no longer at -2 on the next round.
    while (lua_next(L, -2) != 0) {
        visit(L);
        // Pops the value only; the key stays as the starting point for the next lua_next.
        lua_pop(L, 1);
    }
}

void FillLanTypeConfig() {
    ForEachGlobalEntry("AllLanTypes", [](lua_State* L) {
        // Tests with lua_type because lua_isstring is also true for numbers, and lua_tostring
        // would then turn a numeric key into a string on the stack.
        if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) return;
        URLSetting::LanTypeConfig.insert_or_assign(lua_tostring(L, -2), lua_tostring(L, -1));
    });
}

void FillUpdateTextConfig() {
    ForEachGlobalEntry("GameTestMain", [](lua_State* L) {
        // A key such as "5" in quotes is a string and is skipped; the key 5 is taken. Entries
        // already in the config are overwritten when the same key comes again, and others stay.
        if (!lua_isinteger(L, -2) || lua_type(L, -1) != LUA_TSTRING) return;
        URLSetting::UpdateTextConfig.insert_or_assign(static_cast<int>(lua_tointeger(L, -2)), lua_tostring(L, -1));
    });
}

// Searches the values, since the table is keyed by language name while the stored choice is a
// code.
bool IsLanTypeValue(const std::string& code) {
    for (const auto& [name, value] : URLSetting::LanTypeConfig)
        if (value == code) return true;
    return false;
}

std::string LanTypeOr(const std::string& key, const std::string& fallback) {
    auto it = URLSetting::LanTypeConfig.find(key);
    return it != URLSetting::LanTypeConfig.end() ? it->second : fallback;
}

// The language code of the loading screen: the stored choice when it is one of the known codes,
// else "Default"'s code; without a stored choice, the system language's code or "Default"'s.
std::string ChooseLanguageCode() {
    const std::string defaultCode = LanTypeOr(DEFAULT_LAN_KEY, "");
    const std::string systemName(engine::SystemLanguageName(engine::Application::systemLanguage()));
    // Two fallbacks in a row: a system language without an entry takes the default code, and that
    // result is in turn what GetString gives when no choice is stored. Needs LanTypeConfig filled
    // first.
    const std::string systemCode = LanTypeOr(systemName, defaultCode);
    std::string code = engine::PlayerPrefs::GetString(LANG_TYPE_KEY, systemCode);
    if (!IsLanTypeValue(code)) code = defaultCode;
    return code;
}

// Uses the request up: the text is copied out before Dispose, and the request must not be read
// again afterwards. No request gives an empty text.
std::string TextOf(const AssetBundleManager::Requester& request) {
    if (!request) return {};
    std::string text = request->get_text();
    request->Dispose();
    return text;
}

}  // namespace

// Replaces the time source of the step timings; an empty clock brings the system clock back.
void GameLaunch::SetStepClock(Clock clock) { StepClock() = std::move(clock); }

GameLaunch::GameLaunch() { HOTFIX_CTOR(GameLaunchHooks, this); }

GameLaunch::~GameLaunch() = default;

void GameLaunch::Start() { StartCoroutine(StartChain()); }

// Returns true only for the one method handled here, even if its handler logs a failure. An
// argument that is not a string is passed on as an empty one.
bool GameLaunch::OnMessage(std::string_view method, const engine::Value& argument) {
    if (method != "OnSdkLoginSuc") return false;
    OnSdkLoginSuc(argument.IsString() ? argument.AsString() : std::string());
    return true;
}

// ---- the chain --------------------------------------------------------------------------------

engine::Routine GameLaunch::StartChain() {
    // The hook slot covers the whole chain. The steps below are split in the same way: a plain
    // function with the hook, and a Body coroutine that does the work.
    HOTFIX(GameLaunchHooks, Start_0, engine::Routine, this);
    return StartChainBody();
}

engine::Routine GameLaunch::StartChainBody() {
    // 1-3: the device awake, the interface root kept, logging (and audio), the frame-rate cap.
    KeepAcrossScenes();
    StartupServices();
    // An update killed half-way is rolled forward or discarded before anything reads the
    // persistent folder (the version rules in 4, the bundle manager in 6).
    UpdateJournal::Recover(engine::Application::persistentDataPath());
    // Updated content that could not start is replaced by the set it replaced.
    if (ContentRollback::Recover(engine::Application::persistentDataPath()) ==
        ContentRollback::StartState::RolledBack) {
        UpdateOutcome::Set(UpdateResult::RolledBack, "the updated content could not start");
    }
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);

    // 4-5: the application version, the channel and its SDK.
    StepTiming appVersion;
    co_await InitAppVersion();
    appVersion.Done("InitAppVersion use {0}ms");
    StepTiming channel;
    co_await InitChannel();
    channel.Done("InitChannel use {0}ms");
    ChannelManager::instance()->InitSDK();

    // 6: the bundle manager.
    StepTiming bundles;
    co_await AssetBundleManager::Instance()->Initialize();
    bundles.Done("AssetBundleManager Initialize use {0}ms");

    // 7-8: Lua out of the resident Lua bundle; the timing covers the bundle's load.
    StepTiming lua;
    co_await LoadLuaBundle();
    XLuaManager::Instance()->OnInit();
    XLuaManager::Instance()->StartHotfix(false);
    lua.Done("XLuaManager StartHotfix use {0}ms");

    // 9-10: the loading screen's language tables.
    XLuaManager::Instance()->SafeDoString(LAN_TYPES_SCRIPT);
    FillLanTypeConfig();
    SetUpdateTextConfig();

    // 11-14: the updater on the launch screen, one frame, the notice dialog, the hand-over.
    co_await InitLaunchPrefab();
    co_await engine::NextFrame{};
    co_await InitNoticeTipPrefab();
    StartCheckUpdate();
}

void GameLaunch::KeepAcrossScenes() {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    // The chain runs as a coroutine of this component, so its object has to outlast a scene load
    // during start-up.
    engine::Object::DontDestroyOnLoad(gameObject());
    for (const char* name : {"UIRoot", "EventSystem"}) {
        if (engine::GameObject* go = engine::GameObject::Find(name)) engine::Object::DontDestroyOnLoad(go);
    }
}

void GameLaunch::StartupServices() {
    LoggerHelper::Instance()->Startup();
    GameAudio::AudioManager::Instance()->InitAudio();
}

engine::Routine GameLaunch::LoadLuaBundle() {
    XLuaManager* host = XLuaManager::Instance();
    host->Startup();
    const std::string name = host->get_AssetbundleName();
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // Marked resident before the load is requested, because the loader is disposed as soon as it
    // finishes while the Lua scripts are needed for longer.
    manager->SetAssetBundleResident(name, true);
    auto loader = manager->LoadAssetBundleAsync(name);
    co_await loader;
    if (loader) loader->Dispose();
}

// ---- steps ------------------------------------------------------------------------------------

engine::Routine GameLaunch::InitAppVersion() {
    HOTFIX(GameLaunchHooks, InitAppVersion_0, engine::Routine, this);
    return InitAppVersionBody();
}

engine::Routine GameLaunch::InitAppVersionBody() {
    auto request = AssetBundleManager::Instance()->RequestAssetFileAsync(BuildUtils::AppVersionFileName);
    if (request) Logger::Log(request->get_url());
    co_await request;
    // If no request could be made, the version rule is applied to an empty text.
    VersionRules::ApplyAppVersionRule(TextOf(request));
}

engine::Routine GameLaunch::InitChannel() {
    HOTFIX(GameLaunchHooks, InitChannel_0, engine::Routine, this);
    return InitChannelBody();
}

engine::Routine GameLaunch::InitChannelBody() {
    auto request = AssetBundleManager::Instance()->RequestAssetFileAsync(BuildUtils::ChannelNameFileName);
    co_await request;
    const std::string channelName = TextOf(request);
    ChannelManager::instance()->Init(channelName);
    Logger::Log("channelName = {0}", channelName);
}

// Two channel names always take the Japanese text script, and the player's language is not looked
// at. For the others the language code completes the module name: code "en" gives
// "Global/LanBeforeLuaConfig_en". The script has to run before the fill, which reads the global it
// assigns.
void GameLaunch::SetUpdateTextConfig() {
    HOTFIX(GameLaunchHooks, SetUpdateTextConfig_0, void, this);
    const std::string channelName = ChannelManager::instance()->get_channelName();
    const bool japanese = channelName == "Android_Dranik" || channelName == "iOS_Dranik";
    const std::string script =
        japanese ? std::string(JP_TEXT_SCRIPT) : fmt::format(fmt::runtime(LAN_TEXT_SCRIPT), ChooseLanguageCode());
    XLuaManager::Instance()->SafeDoString(script);
    FillUpdateTextConfig();
}

engine::Routine GameLaunch::InitLaunchPrefab() {
    HOTFIX(GameLaunchHooks, InitLaunchPrefab_0, engine::Routine, this);
    return InitLaunchPrefabBody();
}

engine::Routine GameLaunch::InitLaunchPrefabBody() {
    AssetbundleUpdater* added = nullptr;
    if (engine::GameObject* launchScreen = engine::GameObject::Find("UILaunch")) {
        AssetbundleUpdater::Limits = UpdateSettings::FromConfig(engine::Application::config());
        added = launchScreen->AddComponent<AssetbundleUpdater>();
    } else {
        Logger::LogError("InitLaunchPrefab: no UILaunch in the launch scene");
    }
    updater = engine::Ref<AssetbundleUpdater>(added);
    XLuaManager::Instance()->set_GetAssetbundleUpdater(engine::Ref<engine::Component>(added));
    co_return;
}

engine::Routine GameLaunch::InitNoticeTipPrefab() {
    HOTFIX(GameLaunchHooks, InitNoticeTipPrefab_0, engine::Routine, this);
    return InitNoticeTipPrefabBody();
}

engine::Routine GameLaunch::InitNoticeTipPrefabBody() {
    StepTiming timing;
    auto loader = AssetBundleManager::Instance()->LoadAssetAsync(noticeTipPrefabPath, "ObjectTemplate");
    co_await loader;
    // Read before the loader is disposed. The cast gives null when the asset is missing or of
    // another type, so the single test below covers a missing loader, a failed load and a wrong
    // type.
    noticeTipPrefab = loader ? std::dynamic_pointer_cast<engine::ObjectTemplate>(loader->asset) : nullptr;
    timing.Done("Load noticeTipPrefab use {0}ms");
    if (loader) loader->Dispose();
    if (!noticeTipPrefab) {
        Logger::LogError("LoadAssetAsync noticeTipPrefab err : {0}", noticeTipPrefabPath);
        co_return;
    }
    UINoticeTip::Instance()->set_UIGameObject(InstantiateGameObject(noticeTipPrefab));
}

// Puts the new object under the launch layer and resets its placement. Returns null when there is
// no template or no object came of it, and set_UIGameObject accepts that null.
engine::GameObject* GameLaunch::InstantiateGameObject(const std::shared_ptr<engine::ObjectTemplate>& prefab) {
    HOTFIX(GameLaunchHooks, InstantiateGameObject_0, engine::GameObject*, this, prefab);
    if (!prefab) return nullptr;
    StepTiming timing;
    engine::GameObject* go = engine::Object::Instantiate(*prefab);
    timing.Done("Instantiate use {0}ms");
    if (!go) return nullptr;
    go->SetParent(engine::GameObject::Find("UIRoot/LaunchLayer"));
    // Zero offsets put the rectangle's corners on its anchors, so its size follows the parent. An
    // object with a plain transform skips this part.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(go->transform())) {
        rect->SetOffsetMax({0, 0});
        rect->SetOffsetMin({0, 0});
    }
    // Scale and position are local values, so they are set after the parent and count relative to
    // it.
    go->transform()->SetLocalScale({1, 1, 1});
    go->transform()->SetLocalPosition({0, 0, 0});
    return go;
}

void GameLaunch::StartCheckUpdate() {
    HOTFIX(GameLaunchHooks, StartCheckUpdate_0, void, this);
    // Empty when InitLaunchPrefab found no launch screen; the chain then ends here without an
    // update check.
    AssetbundleUpdater* driver = updater.Get();
    if (!driver) {
        engine::Debug::LogWarning("log updater == null");
        return;
    }
    driver->StartCheckUpdate();
}

void GameLaunch::OnSdkLoginSuc(const std::string& msg) {
    HOTFIX(GameLaunchHooks, OnSdkLoginSuc_0, void, this, msg);
    Logger::Log("OnSdkLoginSuc" + msg);
    // Asks HasInstance first, so that a login message arriving before Lua is up does not create
    // the manager. Such a message is logged and then dropped, not kept for later.
    XLuaManager* host = XLuaManager::HasInstance() ? XLuaManager::Instance() : nullptr;
    if (!host || !host->OnSdkLoginData) return;
    // A standard exception from the handler is logged here and does not reach the sender of the
    // message.
    try {
        host->OnSdkLoginData(msg);
    } catch (const std::exception& e) {
        Logger::LogError("OnSdkLoginSuc: {0}", e.what());
    }
}
