/*
 * Gives each test its own Lua environment and runs chunks in it. Run turns a Lua error into a test
 * failure, ErrorOf returns it, and Eval reads back what a chunk left in globals; PumpUntil
 * alternates Run and Eval while a network peer answers.
 */
#include "tests/lua_net/LuaNetFixture.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "lua/ShellRegistration.h"
#include "tests/support/LuaEval.h"

namespace luanet {

void LuaNetFixture::SetUp() {
    env = std::make_unique<binding::LuaEnv>();
    RegisterShellClasses(*env);
    Run(R"(
        function hex(s)
          local t = {}
          for i = 1, #s do t[#t + 1] = string.format('%02x', s:byte(i)) end
          return table.concat(t, ' ')
        end
    )");
}

void LuaNetFixture::TearDown() {
    if (env) env->Dispose();
    env.reset();
}

void LuaNetFixture::Run(const std::string& chunk) {
    std::string error;
    // ASSERT leaves only this helper, so the calling test goes on after a failed chunk.
    ASSERT_TRUE(env->DoString(chunk, "test", &error)) << error;
}

std::string LuaNetFixture::ErrorOf(const std::string& chunk) {
    std::string error;
    if (env->DoString(chunk, "test", &error)) return "";
    // An error without text must not look like success, which is the empty string.
    return error.empty() ? "<empty error>" : error;
}

std::string LuaNetFixture::Eval(const std::string& expression) { return testsupport::EvalLua(env.get(), expression); }

bool LuaNetFixture::PumpUntil(const std::string& step, const std::string& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        Run(step);
        // Only the boolean true ends the wait: a condition giving 1 evaluates to "1" and keeps the
        // loop going.
        if (Eval(condition) == "true") return true;
        // Waiting for the loopback peer, not for frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace luanet
