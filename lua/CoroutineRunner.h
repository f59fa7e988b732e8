#pragma once
// CoroutineRunner: a component that lets Lua wait for something and then be called back. A
// routine given to wait on runs as its own step routine on this component; anything else is
// waited on as a wait object by a one-step Lua coroutine (see the registration). Every operation
// carries a hook slot. Main thread only.
#include <functional>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "engine/core/Component.h"
#include "engine/runtime/Routine.h"

#define COROUTINE_RUNNER_HOOKS(OP, CTOR) \
    CTOR()                               \
    OP(YieldAndCallback, 0)
BINDING_HOOK_TABLE(CoroutineRunnerHooks, "CoroutineRunner", COROUTINE_RUNNER_HOOKS);

class CoroutineRunner : public engine::Component, public binding::Hookable {
    ENGINE_TYPE(CoroutineRunner, engine::Component)

public:
    CoroutineRunner();
    void YieldAndCallback(engine::Routine toYield, std::function<void()> callback);

private:
    engine::Routine YieldAndCallbackBody(engine::Routine toYield, std::function<void()> callback);
};
