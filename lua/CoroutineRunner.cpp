/*
 * Runs a given routine on the component and calls back once it has ended. An outer routine does
 * the waiting, so the caller is not blocked.
 */
#include "lua/CoroutineRunner.h"

#include "binding/Callbacks.h"
#include "binding/HookCall.h"
#include "binding/LuaRoutine.h"

CoroutineRunner::CoroutineRunner() { HOTFIX_CTOR(CoroutineRunnerHooks, this); }

void CoroutineRunner::YieldAndCallback(engine::Routine toYield, std::function<void()> callback) {
    HOTFIX(CoroutineRunnerHooks, YieldAndCallback_0, void, this, std::move(toYield), callback);
    StartCoroutine(YieldAndCallbackBody(std::move(toYield), std::move(callback)));
}

engine::Routine CoroutineRunner::YieldAndCallbackBody(engine::Routine toYield, std::function<void()> callback) {
    if (toYield.IsValid()) {
        // The awaited routine runs separately on this component; this one waits for it.
        engine::RoutineHandle inner = StartCoroutine(std::move(toYield));
        co_await inner;
    } else {
        // Without a valid routine one frame still passes, so the callback does not run inside the
        // caller's own call.
        co_await engine::NextFrame{};
    }
    if (callback) callback();
}
