#pragma once
// GameLaunch: the component on the launch scene that brings the shell up. Its start runs one step
// routine, each step waiting for the previous one and logging how long it took: the device kept
// awake and the interface root kept across scenes, logging and audio, the frame-rate cap, the
// application version, the channel and its SDK, the bundle manager, the Lua host out of the Lua
// bundle, the loading-screen language tables, the update driver on "UILaunch", the notice dialog
// under "UIRoot/LaunchLayer", and the hand-over to the update driver.
//
// This is the one place that depends on every subsystem; nothing below it includes it (the Lua
// registration of the shell's classes and the tools excepted). Every operation carries a hook
// slot. Main thread only: waiting is the routine yielding to the frame loop.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Routine.h"

class AssetbundleUpdater;
namespace engine {
class GameObject;
class ObjectTemplate;
}  // namespace engine

#define GAME_LAUNCH_HOOKS(OP, CTOR) \
    CTOR()                          \
    OP(Start, 0)                    \
    OP(InitAppVersion, 0)           \
    OP(InitChannel, 0)              \
    OP(SetUpdateTextConfig, 0)      \
    OP(InitLaunchPrefab, 0)         \
    OP(InitNoticeTipPrefab, 0)      \
    OP(InstantiateGameObject, 0)    \
    OP(StartCheckUpdate, 0)         \
    OP(OnSdkLoginSuc, 0)
BINDING_HOOK_TABLE(GameLaunchHooks, "GameLaunch", GAME_LAUNCH_HOOKS);

class GameLaunch : public engine::Component, public binding::Hookable {
    ENGINE_TYPE(GameLaunch, engine::Component)

public:
    static constexpr const char* noticeTipPrefabPath = "UI/Prefabs/Common/UINoticeTip.prefab";
    static constexpr int TARGET_FRAME_RATE = 60;

    // The wall clock the step timings read; tests put a clock of their own here ({} restores
    // the system clock).
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static void SetStepClock(Clock clock);

    GameLaunch();
    ~GameLaunch() override;

    // The launch chain, started once when the component starts.
    engine::Routine StartChain();
    engine::Routine InitAppVersion();
    engine::Routine InitChannel();
    void SetUpdateTextConfig();
    engine::Routine InitLaunchPrefab();
    engine::Routine InitNoticeTipPrefab();
    engine::GameObject* InstantiateGameObject(const std::shared_ptr<engine::ObjectTemplate>& prefab);
    void StartCheckUpdate();
    // The native SDK side's entry by name (a message "OnSdkLoginSuc" to the launch object).
    void OnSdkLoginSuc(const std::string& msg);

    void Start() override;
    bool OnMessage(std::string_view method, const engine::Value& argument) override;

    std::shared_ptr<engine::ObjectTemplate> noticeTipPrefab;
    engine::Ref<AssetbundleUpdater> updater;

private:
    engine::Routine StartChainBody();
    engine::Routine InitAppVersionBody();
    engine::Routine InitChannelBody();
    engine::Routine InitLaunchPrefabBody();
    engine::Routine InitNoticeTipPrefabBody();
    void KeepAcrossScenes();
    void StartupServices();
    engine::Routine LoadLuaBundle();
};
