/*
 * Owns the Lua environment and takes it through its life. Init subscribes to scene loads and
 * builds the environment with its loader and native classes; OnInit then loads the common script
 * and attaches the updater, and StartGame runs the game script and binds its callbacks. Script
 * text runs through SafeDoString, which logs failures and keeps the latest in lastFailure_. Scene
 * and SDK events reach the game's scripts only while the game-started flag is set. Restart
 * disposes the environment and builds another; one still busy waits in retiredEnvs_ until Update
 * can dispose it.
 */
#include "lua/XLuaManager.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include <lua.hpp>

#include "binding/Callbacks.h"
#include "binding/HookCall.h"
#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/BundleScriptSource.h"
#include "channel/AndroidSDKListener.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "launch/Logger.h"
#include "lua/LuaErrorParts.h"
#include "lua/LuaUpdater.h"
#include "lua/ShellModules.h"
#include "lua/ShellRegistration.h"

namespace {

// Shared by all callers and created on first use. Its two functions start out empty, which makes
// CustomLoader fall back to the bundles.
XLuaManager::ScriptSource& Source() {
    static XLuaManager::ScriptSource source;
    return source;
}

// The bundle manager is asked only when it exists: a require before the bundle system is up
// finds nothing rather than creating an empty manager as a side effect.
std::optional<std::string> BundleMapAssetPath(const std::string& packagePath) {
    if (!AssetBundles::AssetBundleManager::HasInstance()) return std::nullopt;
    return AssetBundles::BundleScriptSource::MapAssetPath(packagePath);
}

std::optional<std::string> BundleTextAsset(const std::string& assetName) {
    if (!AssetBundles::AssetBundleManager::HasInstance()) return std::nullopt;
    return AssetBundles::BundleScriptSource::GetTextAsset(assetName);
}

void LogLuaException(const std::string& failure) {
    auto [message, stack] = lua_host::SplitLuaError(failure);
    Logger::LogError("xLua exception : {0}\n {1}", message, stack);
}

// Hands the SDK listener's callbacks to the host. Login data goes to the receiver bound by
// StartGame, and only while that game runs (after a restart the receiver belongs to a closed
// environment); the notifications and the custom callback keep the host's own gating.
void ConnectSdkListener(XLuaManager* host) {
    // The lambdas capture this reference instead of the raw pointer, since the sink may outlive
    // the host. Each asks it again on every call and does nothing when it yields null.
    const engine::Ref<XLuaManager> self(host);
    AndroidSDKListener::SetLuaSink({
        [self](const std::string& msg) {
            XLuaManager* h = self.Get();
            if (!h || !h->GetLuaEnv() || !h->get_HasGameStart() || !h->OnSdkLoginData) return;
            // Stops an exception from the script here, so that it is logged and does not travel
            // into the SDK listener.
            try {
                h->OnSdkLoginData(msg);
            } catch (const std::exception& e) {
                LogLuaException(e.what());
            }
        },
        [self] {
            if (XLuaManager* h = self.Get()) h->OnAccountChange();
        },
        [self] {
            if (XLuaManager* h = self.Get()) h->OnApplicationQuit();
        },
        [self] {
            if (XLuaManager* h = self.Get()) h->GameSelfExit();
        },
        [self](const std::string& msg) {
            if (XLuaManager* h = self.Get()) h->CustomCallBack(msg);
        },
    });
}

std::string Replace(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

void XLuaManager::SetScriptSource(ScriptSource source) { Source() = std::move(source); }

XLuaManager::XLuaManager() { HOTFIX_CTOR(XLuaManagerHooks, this); }

XLuaManager::~XLuaManager() {
    // A negative id means the subscription is already gone, because OnSceneLoaded drops it after
    // the first event.
    if (sceneLoadedId_ >= 0) engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
}

bool XLuaManager::get_HasGameStart() {
    HOTFIX(XLuaManagerHooks, get_HasGameStart_0, bool, this);
    return hasGameStart_;
}

void XLuaManager::set_HasGameStart(bool value) {
    HOTFIX(XLuaManagerHooks, set_HasGameStart_0, void, this, value);
    hasGameStart_ = value;
}

engine::Ref<engine::Component> XLuaManager::get_GetAssetbundleUpdater() {
    HOTFIX(XLuaManagerHooks, get_GetAssetbundleUpdater_0, engine::Ref<engine::Component>, this);
    return assetbundleUpdater_;
}

void XLuaManager::set_GetAssetbundleUpdater(engine::Ref<engine::Component> updater) {
    HOTFIX(XLuaManagerHooks, set_GetAssetbundleUpdater_0, void, this, updater);
    assetbundleUpdater_ = std::move(updater);
}

std::string XLuaManager::get_AssetbundleName() {
    HOTFIX(XLuaManagerHooks, get_AssetbundleName_0, std::string, this);
    return assetbundleName_;
}

void XLuaManager::set_AssetbundleName(std::string name) {
    HOTFIX(XLuaManagerHooks, set_AssetbundleName_0, void, this, name);
    assetbundleName_ = std::move(name);
}

void XLuaManager::Init() {
    HOTFIX(XLuaManagerHooks, Init_0, void, this);
    MonoSingleton<XLuaManager>::Init();
    sceneLoadedId_ = engine::SceneManager::AddSceneLoaded(
        [self = engine::Ref<XLuaManager>(this)](engine::Scene* scene, engine::LoadSceneMode mode) {
            if (XLuaManager* host = self.Get()) host->OnSceneLoaded(scene, mode);
        });
    // The bundle name is derived from the script folder's asset path; when no name can be derived
    // it becomes empty.
    const auto assetsPath = AssetBundles::AssetBundleUtility::PackagePathToAssetsPath(luaAssetbundleAssetName);
    set_AssetbundleName(AssetBundles::AssetBundleUtility::AssetBundlePathToAssetBundleName(assetsPath).value_or(""));
    InitLuaEnv();
}

void XLuaManager::InitLuaEnv() {
    HOTFIX(XLuaManagerHooks, InitLuaEnv_0, void, this);
    // An environment whose disposal was refused is still running a call: keep it until it is idle.
    if (luaEnv && !luaEnv->IsDisposed()) retiredEnvs_.push_back(std::move(luaEnv));
    try {
        // Creation can fail by throwing or by giving an environment without a Lua state. Both end
        // in the check below, with luaEnv null, which the other methods test before use.
        luaEnv = std::make_unique<binding::LuaEnv>();
    } catch (const std::exception& e) {
        luaEnv.reset();
    }
    // Cleared before the new environment is used, so events are held back until StartGame has run
    // again.
    set_HasGameStart(false);
    entryError_.clear();
    if (!luaEnv || !luaEnv->L()) {
        luaEnv.reset();
        Logger::LogError("InitLuaEnv null!!!");
        return;
    }
    // The loader has to be in place before a script is required, as it is what finds scripts by
    // module name.
    luaEnv->AddLoader([](std::string& name) { return CustomLoader(name); });
    RegisterShellModules(*luaEnv);
    RegisterShellClasses(*luaEnv);
    // Repeated for each environment, because a successful Dispose clears the sink.
    ConnectSdkListener(this);
}

void XLuaManager::OnInit() {
    HOTFIX(XLuaManagerHooks, OnInit_0, void, this);
    if (!luaEnv) return;
    LoadScript(commonMainScriptName);
    // Keeps the first failure only: a later one, often a consequence of it, does not replace it.
    // InitLuaEnv empties the field again.
    if (entryError_.empty()) entryError_ = lastFailure_;
    // After a restart the component is usually still there and is reused, which avoids two
    // updaters on one object.
    LuaUpdater* updater = gameObject()->GetComponent<LuaUpdater>();
    if (!updater) updater = gameObject()->AddComponent<LuaUpdater>();
    luaUpdater = engine::Ref<LuaUpdater>(updater);
    // The updater gets a raw pointer while ownership stays here, so Dispose must notify it before
    // the environment goes.
    if (updater) updater->OnInit(luaEnv.get());
}

binding::LuaEnv* XLuaManager::GetLuaEnv() {
    HOTFIX(XLuaManagerHooks, GetLuaEnv_0, binding::LuaEnv*, this);
    return luaEnv.get();
}

void XLuaManager::LoadScript(const std::string& scriptName) {
    HOTFIX(XLuaManagerHooks, LoadScript_0, void, this, scriptName);
    // Lua's require caches by name, so loading the same script twice runs it once.
    SafeDoString("require('" + scriptName + "')");
}

void XLuaManager::ReloadScript(const std::string& scriptName) {
    HOTFIX(XLuaManagerHooks, ReloadScript_0, void, this, scriptName);
    // Clearing the cache entry makes the require that follows run the script again.
    SafeDoString("package.loaded['" + scriptName + "'] = nil");
    LoadScript(scriptName);
}

void XLuaManager::SafeDoString(const std::string& scriptContent) {
    HOTFIX(XLuaManagerHooks, SafeDoString_0, void, this, scriptContent);
    // Callers read lastFailure_ right after this call, so it must not hold an older error. It is
    // also empty when nothing ran for lack of an environment.
    lastFailure_.clear();
    if (!luaEnv || luaEnv->IsDisposed()) return;
    std::string failure;
    try {
        if (luaEnv->DoString(scriptContent, "chunk", &failure)) return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    LogLuaException(failure);
    // A failure without text still needs a non-empty value, since callers test for emptiness to
    // detect one.
    lastFailure_ = failure.empty() ? "Lua error" : failure;
}

void XLuaManager::StartHotfix(bool restart) {
    HOTFIX(XLuaManagerHooks, StartHotfix_0, void, this, restart);
    if (!luaEnv) return;
    // A restart stops the running hotfix before its module is reloaded, so that Stop still runs in
    // the old module. Both paths end in Start.
    if (restart) {
        StopHotfix();
        ReloadScript(hotfixMainScriptName);
    } else {
        LoadScript(hotfixMainScriptName);
    }
    SafeDoString("HotfixMain.Start()");
}

void XLuaManager::StopHotfix() {
    HOTFIX(XLuaManagerHooks, StopHotfix_0, void, this);
    SafeDoString("HotfixMain.Stop()");
}

template <class F>
void XLuaManager::BindGlobal(const char* name, F& target) {
    // Starts from null, so a missing global or one that is not a function leaves the target empty,
    // and users of the callbacks test for that. The caller must have checked luaEnv.
    target = nullptr;
    // Held for the whole lookup, so that no other thread holding this mutex can use the Lua stack
    // between pushing and reading the global. The guard then restores the stack on leaving.
    std::lock_guard lock(luaEnv->Mutex());
    lua_State* L = luaEnv->L();
    if (!L) return;
    binding::StackGuard guard(L);
    if (lua_getglobal(L, name) == LUA_TFUNCTION) target = binding::Get<F>(L, -1);
}

void XLuaManager::StartGame() {
    HOTFIX(XLuaManagerHooks, StartGame_0, void, this);
    if (!luaEnv) return;
    LoadScript(gameMainScriptName);
    if (entryError_.empty()) entryError_ = lastFailure_;
    SafeDoString("GameMain.Start()");
    if (entryError_.empty()) entryError_ = lastFailure_;
    // Set only after GameMain.Start returns; events arriving while it runs are dropped.
    set_HasGameStart(true);
    // Looked up last, because these globals exist only once the game scripts have defined them.
    BindGlobal("GetLocalTempText", deleGetLang);
    BindGlobal("SaveAndroidSdkLoginData", OnSdkLoginData);
    BindGlobal("CustomCallBack", OnSDKCustomCall);
}

void XLuaManager::Restart() {
    HOTFIX(XLuaManagerHooks, Restart_0, void, this);
    // Order matters: stopping needs the old environment, and InitLuaEnv must see whether Dispose
    // released it or left it to be retired. StartGame is not called here, so the game stays
    // unstarted until someone does.
    StopHotfix();
    Dispose();
    InitLuaEnv();
    OnInit();
}

std::optional<std::string> XLuaManager::CustomLoader(std::string& filepath) {
    HOTFIX(XLuaManagerHooks, CustomLoader_0, std::optional<std::string>, filepath);
    // Rewrites the caller's name too: "ui.login" becomes "ui/login.lua", and the package path is
    // the script folder followed by "/ui/login.lua.bytes".
    filepath = Replace(filepath, '.', '/') + ".lua";
    const std::string packagePath = std::string(luaAssetbundleAssetName) + "/" + filepath + ".bytes";
    const ScriptSource& source = Source();
    // Each step falls back separately, so a source may replace the path mapping, the text lookup
    // or both.
    const std::optional<std::string> assetName =
        source.MapAssetPath ? source.MapAssetPath(packagePath) : BundleMapAssetPath(packagePath);
    if (!assetName) {
        Logger::LogError("MapAssetPath failed : " + packagePath);
        return std::nullopt;
    }
    const std::optional<std::string> script =
        source.GetTextAsset ? source.GetTextAsset(*assetName) : BundleTextAsset(*assetName);
    if (!script) {
        Logger::LogError("Load lua script failed : " + packagePath + ", You should preload lua assetbundle first!!!");
        return std::nullopt;
    }
    return script;
}

void XLuaManager::Update() {
    HOTFIX(XLuaManagerHooks, Update_0, void, this);
    // Runs even when there is no current environment, so retired ones are still released.
    DisposeRetired();
    if (luaEnv) luaEnv->Tick();
}

void XLuaManager::DisposeRetired() {
    // Dispose answers false while a call is running; such an entry stays and is tried again at the
    // next Update.
    std::erase_if(retiredEnvs_, [](const std::unique_ptr<binding::LuaEnv>& env) { return env->Dispose(); });
}

void XLuaManager::ForwardToGame(const char* call) {
    // Events before StartGame or after a restart are dropped, not queued.
    if (luaEnv && get_HasGameStart()) SafeDoString(call);
}

void XLuaManager::OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode) {
    HOTFIX(XLuaManagerHooks, OnSceneLoaded_0, void, this, scene, static_cast<int>(mode));
    ForwardToGame("GameMain.OnLevelWasLoaded()");
    // Only the first scene load after Init is seen.
    if (sceneLoadedId_ >= 0) {
        engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
        sceneLoadedId_ = -1;
    }
}

void XLuaManager::OnApplicationQuit() {
    HOTFIX(XLuaManagerHooks, OnApplicationQuit_0, void, this);
    ForwardToGame("GameMain.OnApplicationQuit()");
}

void XLuaManager::OnAccountChange() {
    HOTFIX(XLuaManagerHooks, OnAccountChange_0, void, this);
    ForwardToGame("GameMain.ChangeAccount()");
}

void XLuaManager::GameSelfExit() {
    HOTFIX(XLuaManagerHooks, GameSelfExit_0, void, this);
    ForwardToGame("GameMain.GameSelfExit()");
}

void XLuaManager::CustomCallBack(const std::string& msg) {
    HOTFIX(XLuaManagerHooks, CustomCallBack_0, void, this, msg);
    // Logged before the checks, so a message that no script receives still leaves a trace.
    Logger::Log("CustomCallBack 1" + msg);
    if (!luaEnv || !get_HasGameStart() || !OnSDKCustomCall) return;
    try {
        OnSDKCustomCall(msg);
    } catch (const std::exception& e) {
        LogLuaException(e.what());
    }
}

void XLuaManager::Dispose() {
    HOTFIX(XLuaManagerHooks, Dispose_0, void, this);
    // Comes first because the updater holds a raw pointer to the environment about to be
    // destroyed.
    if (LuaUpdater* updater = luaUpdater.Get()) updater->OnDispose();
    if (!luaEnv) return;
    try {
        // Refused while any thread of the environment runs a call: the old environment stays
        // until InitLuaEnv retires it.
        if (!luaEnv->Dispose()) {
            LogLuaException("the Lua environment is running a call and cannot be disposed now");
            return;
        }
        luaEnv.reset();
        // Reached only after a successful disposal; on refusal the sink stays connected until
        // InitLuaEnv sets it anew.
        AndroidSDKListener::ClearLuaSink();
    } catch (const std::exception& e) {
        LogLuaException(e.what());
    }
}
