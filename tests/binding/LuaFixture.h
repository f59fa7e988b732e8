#pragma once
// A fresh Lua environment per test and helpers that run script text and read results.
#include <gtest/gtest.h>

#include <string>

#include "binding/LuaEnv.h"

namespace bindingtest {

class LuaFixture : public ::testing::Test {
protected:
    // Runs a chunk; fails the test with the Lua error when it raises.
    void Run(const std::string& text);
    // Runs a chunk expected to raise; returns the error text (empty and a failure when it did not).
    std::string RunError(const std::string& text);
    // Evaluates an expression and returns tostring() of its value.
    std::string Eval(const std::string& expression);

    binding::LuaEnv env;
};

}  // namespace bindingtest
