/*
 * Carries the engine's frame callbacks into Lua. Restart looks up four global functions by name
 * and keeps them as callables; Update, LateUpdate and FixedUpdate call theirs and log a thrown
 * std::exception, so a failing script is called again in the next frame. OnDispose empties the
 * four slots, and the frame methods then do nothing until another Restart.
 */
#include "lua/LuaUpdater.h"

#include <exception>
#include <mutex>

#include <lua.hpp>

#include "binding/Callbacks.h"
#include "binding/HookCall.h"
#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"
#include "launch/Logger.h"
#include "lua/LuaErrorParts.h"

namespace {

template <class F>
void Bind(binding::LuaEnv& env, const char* name, F& target) {
    // Cleared first, so a global that is missing or not a function leaves the slot empty instead
    // of keeping the callable from an earlier environment.
    target = nullptr;
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    if (lua_getglobal(L, name) == LUA_TFUNCTION) target = binding::Get<F>(L, -1);
}

void LogFailure(const char* prefix, const std::string& failure) {
    auto [message, stack] = lua_host::SplitLuaError(failure);
    Logger::LogError(std::string(prefix) + message + "\n" + stack);
}

}  // namespace

LuaUpdater::LuaUpdater() { HOTFIX_CTOR(LuaUpdaterHooks, this); }

void LuaUpdater::OnInit(binding::LuaEnv* luaEnv) {
    HOTFIX(LuaUpdaterHooks, OnInit_0, void, this, luaEnv);
    Restart(luaEnv);
}

void LuaUpdater::Restart(binding::LuaEnv* luaEnv) {
    HOTFIX(LuaUpdaterHooks, Restart_0, void, this, luaEnv);
    engine::GameObject* cameraObject = engine::GameObject::Find("UIRoot/UICamera");
    // A missing camera is no error at this point; it is reported when a touch needs it.
    curCamera = engine::Ref<engine::Camera>(cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr);
    // A null environment works as a detach: the old callables are dropped.
    if (!luaEnv) {
        OnDispose();
        return;
    }
    Bind(*luaEnv, "Update", luaUpdate);
    Bind(*luaEnv, "LateUpdate", luaLateUpdate);
    Bind(*luaEnv, "FixedUpdate", luaFixedUpdate);
    Bind(*luaEnv, "luaMouseClick", luaMouseClick);
}

void LuaUpdater::Update() {
    HOTFIX(LuaUpdaterHooks, Update_0, void, this);
    if (!luaUpdate) return;
    try {
        luaUpdate(static_cast<float>(engine::Time::deltaTime()), static_cast<float>(engine::Time::unscaledDeltaTime()));
        // Began limits the click to the frame in which the first touch starts. This shares the try
        // block with luaUpdate, so when that throws, the touch of that frame is not passed on.
        if (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) {
            const engine::Vector2 screen = engine::Input::GetTouch(0).position;
            engine::Camera* camera = curCamera.Get();
            // Caught below and logged under the luaUpdate prefix.
            if (!camera) throw std::runtime_error("the interface camera UIRoot/UICamera is missing");
            const engine::Vector3 world = camera->ScreenToWorldPoint(engine::Vector3{screen.x, screen.y, 0});
            if (luaMouseClick) luaMouseClick(world.x, world.y);
        }
    } catch (const std::exception& e) {
        LogFailure("luaUpdate err : ", e.what());
    }
}

void LuaUpdater::LateUpdate() {
    HOTFIX(LuaUpdaterHooks, LateUpdate_0, void, this);
    if (!luaLateUpdate) return;
    try {
        luaLateUpdate();
    } catch (const std::exception& e) {
        LogFailure("luaLateUpdate err : ", e.what());
    }
}

void LuaUpdater::FixedUpdate() {
    HOTFIX(LuaUpdaterHooks, FixedUpdate_0, void, this);
    if (!luaFixedUpdate) return;
    try {
        luaFixedUpdate(static_cast<float>(engine::Time::fixedDeltaTime()));
    } catch (const std::exception& e) {
        LogFailure("luaFixedUpdate err : ", e.what());
    }
}

void LuaUpdater::OnDestroy() {
    HOTFIX(LuaUpdaterHooks, OnDestroy_0, void, this);
    OnDispose();
}

void LuaUpdater::OnDispose() {
    HOTFIX(LuaUpdaterHooks, OnDispose_0, void, this);
    luaUpdate = nullptr;
    luaLateUpdate = nullptr;
    luaFixedUpdate = nullptr;
    luaMouseClick = nullptr;
}
