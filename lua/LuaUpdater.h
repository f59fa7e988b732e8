#pragma once
// LuaUpdater: the component through which Lua takes part in the frame loop. It calls the Lua
// globals "Update", "LateUpdate" and "FixedUpdate" every frame and fixed step, and reports a tap
// (a touch that has just begun) to "luaMouseClick" in the world coordinates of the interface
// camera "UIRoot/UICamera". Script errors are logged and the frame goes on. Every operation
// carries a hook slot. Main thread only.
#include <functional>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace binding {
class LuaEnv;
}
namespace engine {
class Camera;
}

#define LUA_UPDATER_HOOKS(OP, CTOR) \
    CTOR()                          \
    OP(OnInit, 0)                   \
    OP(Restart, 0)                  \
    OP(Update, 0)                   \
    OP(LateUpdate, 0)               \
    OP(FixedUpdate, 0)              \
    OP(OnDestroy, 0)                \
    OP(OnDispose, 0)
BINDING_HOOK_TABLE(LuaUpdaterHooks, "LuaUpdater", LUA_UPDATER_HOOKS);

class LuaUpdater : public engine::Component, public binding::Hookable {
    ENGINE_TYPE(LuaUpdater, engine::Component)

public:
    LuaUpdater();

    void OnInit(binding::LuaEnv* luaEnv);
    void Restart(binding::LuaEnv* luaEnv);
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnDispose();

    engine::Ref<engine::Camera> curCamera;
    std::function<void(float, float)> luaUpdate;
    std::function<void()> luaLateUpdate;
    std::function<void(float)> luaFixedUpdate;
    std::function<void(float, float)> luaMouseClick;
};
