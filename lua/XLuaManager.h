#pragma once
// XLuaManager: the scene service that owns the one Lua environment of the process. It builds the
// environment with the built-in native modules and the script loader, runs the game's Lua entry
// points and the hotfix scripts, restarts the environment after a resource update, binds the Lua
// receivers other services call, and forwards application and publisher events to the Lua table
// "GameMain" once the game has started. Scripts come out of the resident Lua bundle through a
// small source seam (ScriptSource), which the bundle manager fills. Every operation carries a
// hook slot. Main thread only (the environment has its own lock for hook calls).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/HookSlot.h"
#include "engine/core/LoadSceneMode.h"
#include "engine/core/Ref.h"
#include "launch/MonoSingleton.h"

namespace binding {
class LuaEnv;
}
namespace engine {
class Scene;
}
class LuaUpdater;

#define XLUA_MANAGER_HOOKS(OP, CTOR) \
    CTOR()                           \
    OP(get_HasGameStart, 0)          \
    OP(set_HasGameStart, 0)          \
    OP(get_GetAssetbundleUpdater, 0) \
    OP(set_GetAssetbundleUpdater, 0) \
    OP(get_AssetbundleName, 0)       \
    OP(set_AssetbundleName, 0)       \
    OP(Init, 0)                      \
    OP(InitLuaEnv, 0)                \
    OP(OnInit, 0)                    \
    OP(GetLuaEnv, 0)                 \
    OP(LoadScript, 0)                \
    OP(ReloadScript, 0)              \
    OP(SafeDoString, 0)              \
    OP(StartHotfix, 0)               \
    OP(StopHotfix, 0)                \
    OP(StartGame, 0)                 \
    OP(Restart, 0)                   \
    OP(CustomLoader, 0)              \
    OP(Update, 0)                    \
    OP(OnSceneLoaded, 0)             \
    OP(OnApplicationQuit, 0)         \
    OP(OnAccountChange, 0)           \
    OP(GameSelfExit, 0)              \
    OP(CustomCallBack, 0)            \
    OP(Dispose, 0)
BINDING_HOOK_TABLE(XLuaManagerHooks, "XLuaManager", XLUA_MANAGER_HOOKS);

class XLuaManager : public MonoSingleton<XLuaManager> {
    ENGINE_TYPE(XLuaManager, engine::Component)

public:
    static constexpr const char* luaAssetbundleAssetName = "Lua";
    static constexpr const char* commonMainScriptName = "Util.Main";
    static constexpr const char* gameMainScriptName = "GameMain";
    static constexpr const char* hotfixMainScriptName = "XLua.HotfixMain";

    // Where the loader finds scripts: the asset name a package path maps to, and the text of a
    // cached text asset. By default (and for a member left empty) both come from the bundle
    // manager: its asset-path map and its asset cache, which the loaded Lua bundle fills. Tests
    // may feed folders of scripts instead; SetScriptSource({}) goes back to the bundle manager.
    struct ScriptSource {
        std::function<std::optional<std::string>(const std::string& packagePath)> MapAssetPath;
        std::function<std::optional<std::string>(const std::string& assetName)> GetTextAsset;
    };
    static void SetScriptSource(ScriptSource source);

    XLuaManager();
    ~XLuaManager() override;

    bool get_HasGameStart();
    void set_HasGameStart(bool value);
    engine::Ref<engine::Component> get_GetAssetbundleUpdater();
    void set_GetAssetbundleUpdater(engine::Ref<engine::Component> updater);
    std::string get_AssetbundleName();
    void set_AssetbundleName(std::string name);

    void InitLuaEnv();
    void OnInit();
    binding::LuaEnv* GetLuaEnv();
    void LoadScript(const std::string& scriptName);
    void ReloadScript(const std::string& scriptName);
    void SafeDoString(const std::string& scriptContent);
    void StartHotfix(bool restart = false);
    void StopHotfix();
    void StartGame();
    void Restart();
    // Rewrites `filepath` from a module name into its script file name and returns the script.
    static std::optional<std::string> CustomLoader(std::string& filepath);
    void Update() override;
    void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
    void OnApplicationQuit() override;
    void OnAccountChange();
    void GameSelfExit();
    void CustomCallBack(const std::string& msg);
    void Dispose() override;

    // The first error the content's entry raised since the environment was made (loading "Main",
    // loading "GameMain" or GameMain.Start); empty while none did. The update reads it to tell
    // content that cannot start. C++ only.
    const std::string& get_EntryError() const { return entryError_; }

    // The receivers bound by StartGame (empty when the global did not exist).
    std::function<std::string(std::string)> deleGetLang;
    std::function<void(std::string)> OnSdkLoginData;
    std::function<void(std::string)> OnSDKCustomCall;

protected:
    void Init() override;

private:
    // Runs `call` on "GameMain" when the game has started.
    void ForwardToGame(const char* call);
    template <class F>
    void BindGlobal(const char* name, F& target);
    void DisposeRetired();

    std::unique_ptr<binding::LuaEnv> luaEnv;
    // Environments whose disposal was refused while they were running a call; disposed by the
    // per-frame step once they are idle.
    std::vector<std::unique_ptr<binding::LuaEnv>> retiredEnvs_;
    engine::Ref<LuaUpdater> luaUpdater;
    bool hasGameStart_ = false;
    std::string entryError_;
    std::string lastFailure_;  // of the last SafeDoString
    engine::Ref<engine::Component> assetbundleUpdater_;
    std::string assetbundleName_;
    int sceneLoadedId_ = -1;
};
