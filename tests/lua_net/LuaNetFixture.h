#pragma once
// A Lua environment with the shell's classes, for scripts that drive the networking classes.
// Scripts see `hex(s)` (the bytes of a string as lower-case hex pairs separated by spaces).
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "tests/support/LogCapture.h"

namespace luanet {

class LuaNetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; on failure the test fails with the Lua error.
    void Run(const std::string& chunk);
    // Runs a chunk and gives the Lua error it raised ("" when it raised none).
    std::string ErrorOf(const std::string& chunk);
    // tostring(expression).
    std::string Eval(const std::string& expression);
    // Evaluates `condition` (after running `step`) until it is true; false after 10 s.
    bool PumpUntil(const std::string& step, const std::string& condition);

    std::unique_ptr<binding::LuaEnv> env;
    testsupport::LogCapture log;
};

}  // namespace luanet
