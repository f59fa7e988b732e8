#pragma once
// The Lua host reading its scripts out of a real Lua bundle: scripts are written into a temporary
// project folder, packed into a packaged-data folder by the pack tool, the bundle manager is
// initialised over it, and the Lua bundle is made resident and loaded as the launch chain does
// before the common entry and the hotfix scripts run. Frames are stepped; between frames the
// fixture gives the web worker (which reads the bundle files) a moment.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class XLuaManager;
namespace AssetBundles {
class AssetBundleManager;
}

namespace luabundletest {

class LuaBundleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a script under its module name into the project ("UI.Login.View" ->
    // Assets/AssetsPackage/Lua/UI/Login/View.lua.bytes). Every script can call `record(s)`,
    // which appends s to the trace.
    void Script(const std::string& moduleName, const std::string& text);
    // Any other asset of the project, by package path.
    void Asset(const std::string& packagePath, const std::string& text);
    // Packs the project into `folder` ("packaged" or "persistent" of the temporary folder).
    void Pack(const std::string& folder = "packaged", const std::string& version = "1.0.0");
    // Runs the bundle manager's Initialize to its end.
    void InitializeManager();
    // Creates the Lua host, marks the Lua bundle resident and loads it, disposes the loader.
    void LoadLuaBundle();
    // Pack, initialise, load the Lua bundle, OnInit, StartHotfix(false). Entry modules the test
    // did not write are added as empty ones.
    void Launch();

    std::vector<std::string> Trace() const;
    void ClearTrace();
    // tostring(expression) evaluated in the host's environment.
    std::string Eval(const std::string& expression);

    static void Step(double dt = 0.001);
    // Steps frames of `dt` until `done` holds (true) or a real-time limit passes (false).
    static bool StepUntil(const std::function<bool()>& done, double dt = 0.001, int limitMs = 10000);

    XLuaManager* host();
    AssetBundles::AssetBundleManager* manager();

    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

}  // namespace luabundletest
