#pragma once
// The Lua host over real script files: a temporary folder laid out as the Lua bundle's package
// paths ("Lua/Util/Main.lua.bytes"), fed to the host's loader seam; a stepped frame loop; the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Routine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class XLuaManager;

namespace luatest {

class LuaHostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a script under its module name ("UI.Login.View" -> Lua/UI/Login/View.lua.bytes).
    // `record(s)` is available in every script: it appends s to the trace file.
    void Script(const std::string& moduleName, const std::string& text);
    // A package path the loader maps but whose asset is not in the cache.
    void MapOnly(const std::string& packagePath);
    std::vector<std::string> Trace() const;
    void ClearTrace();
    // tostring(expression) evaluated in the host's environment.
    std::string Eval(const std::string& expression);
    // The Lua coroutine in global `name` as a routine the engine can run.
    engine::Routine RoutineOf(const std::string& name);
    void Step(int frames = 1, double dt = 0.02);

    XLuaManager* host();

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    std::vector<std::string> mappedOnly;
    std::vector<std::string> requested;  // package paths the loader asked for
};

}  // namespace luatest
