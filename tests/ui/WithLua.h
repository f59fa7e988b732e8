/*
 * Adds a Lua environment to an engine fixture: SetUp lets the base prepare the engine before the
 * environment opens and the shell classes are registered, and TearDown disposes the environment
 * before the base takes the engine down.
 */
#pragma once
// A Lua environment with the shell's classes over an interface fixture's engine.
#include <memory>
#include <string>

#include "binding/LuaEnv.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LuaEval.h"

template <class Base>
class WithLua : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        env = std::make_unique<binding::LuaEnv>();
        RegisterShellClasses(*env);
    }
    void TearDown() override {
        env->Dispose();
        env.reset();
        Base::TearDown();
    }
    // A failed ASSERT returns from Run only, so the calling test carries on after the failure is
    // recorded.
    void Run(const std::string& chunk) {
        std::string error;
        ASSERT_TRUE(env->DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& expression) { return testsupport::EvalLua(env.get(), expression); }

    std::unique_ptr<binding::LuaEnv> env;
};
