/*
 * Runs the shell against real packed bundles inside a test's own folder. Tests first write scripts
 * and assets into a project tree; Launch then packs that tree, initializes the bundle manager,
 * loads the Lua bundle and runs the entry modules. Content written after Launch is not in the
 * bundles, so the order matters. Scripts report back by appending to a trace file, which outlives
 * any Lua environment and which Trace reads line by line.
 */
#include "tests/lua_bundles/LuaBundleFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "tests/support/LuaEval.h"
#include "tests/support/ShellState.h"
#include "tests/support/StepLoop.h"
#include "tests/support/TextFiles.h"
#include "tools/pack/PackTool.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace luabundletest {

namespace {

using testsupport::WriteText;

void ResetProcessState() { testsupport::ResetShellState(); }

}  // namespace

void LuaBundleFixture::SetUp() {
    // The singletons live as long as the process, so the state is reset here as well as in
    // TearDown. The application paths are set after the reset.
    ResetProcessState();
    // The host's default source: the bundle manager's map and asset cache.
    XLuaManager::SetScriptSource({});
    fs::create_directories(dir.path() / "packaged/AssetBundles");
    fs::create_directories(dir.path() / "persistent");
    engine::Application::SetStreamingAssetsPath(dir / "packaged");
    engine::Application::SetPersistentDataPath(dir / "persistent");
}

void LuaBundleFixture::TearDown() { ResetProcessState(); }

// A module name maps to a file by turning dots into slashes: XLua.HotfixMain is written to
// Lua/XLua/HotfixMain.lua.bytes.
void LuaBundleFixture::Script(const std::string& moduleName, const std::string& text) {
    std::string path = moduleName;
    std::replace(path.begin(), path.end(), '.', '/');
    // Puts a local record function in front of every script. The prelude has no line break, so
    // line numbers in Lua errors still match the test's text. Long brackets keep backslashes in
    // the path literal, and closing the file after each line lets C++ read it at once.
    const std::string prelude = "local function record(s) local f = assert(io.open([[" + (dir / "trace.txt").string() +
                                "]], 'a')) f:write(tostring(s), '\\n') f:close() end ";
    Asset("Lua/" + path + ".lua.bytes", prelude + text);
}

void LuaBundleFixture::Asset(const std::string& packagePath, const std::string& text) {
    WriteText(dir.path() / "project/Assets/AssetsPackage" / packagePath, text);
}

void LuaBundleFixture::Pack(const std::string& folder, const std::string& version) {
    tools::PackOptions options;
    options.projectDir = dir / "project";
    options.packagedDir = dir / folder;
    options.version = version;
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(options, summary, error)) << error;
    // Without this bundle no script could be loaded, so the packing step is where its absence
    // should show.
    ASSERT_NE(std::find(summary.bundles.begin(), summary.bundles.end(), "lua.assetbundle"), summary.bundles.end());
}

void LuaBundleFixture::InitializeManager() {
    auto* m = manager();
    auto handle = m->StartCoroutine(m->Initialize());
    ASSERT_TRUE(StepUntil([&] { return handle.IsDone(); }));
    ASSERT_FALSE(handle.Failed());
}

void LuaBundleFixture::LoadLuaBundle() {
    XLuaManager::Instance()->Startup();
    const std::string name = host()->get_AssetbundleName();
    ASSERT_EQ(name, "lua.assetbundle");
    // The bundle is marked resident before the load, so that it stays in the manager after the
    // loader is disposed below. Scripts are read out of it later, whenever a module is required.
    manager()->SetAssetBundleResident(name, true);
    auto loader = manager()->LoadAssetBundleAsync(name);
    ASSERT_TRUE(loader);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    loader->Dispose();
}

void LuaBundleFixture::Launch() {
    // Entry modules a test does not care about exist but do nothing.
    const fs::path lua = dir.path() / "project/Assets/AssetsPackage/Lua";
    // The default is written only where the test has supplied no module, so its own script is not
    // overwritten.
    if (!fs::exists(lua / "Util/Main.lua.bytes")) Script("Util.Main", "");
    if (!fs::exists(lua / "XLua/HotfixMain.lua.bytes")) {
        Script("XLua.HotfixMain", "HotfixMain = {Start = function() end, Stop = function() end}");
    }
    // Each step needs the one before it: the manager reads what was packed, the Lua bundle comes
    // through the manager, and the entry modules are read from that bundle.
    Pack();
    InitializeManager();
    LoadLuaBundle();
    host()->OnInit();
    host()->StartHotfix(false);
}

std::vector<std::string> LuaBundleFixture::Trace() const {
    std::vector<std::string> lines;
    // If nothing has been recorded the file does not exist, the stream yields no lines and the
    // result is empty.
    std::ifstream in(dir.path() / "trace.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Removing a file that is not there is no error, so this may be called before anything was
// recorded.
void LuaBundleFixture::ClearTrace() { fs::remove(dir.path() / "trace.txt"); }

std::string LuaBundleFixture::Eval(const std::string& expression) {
    return testsupport::EvalLua(host()->GetLuaEnv(), expression);
}

void LuaBundleFixture::Step(double dt) { engine::Engine::Step(dt); }

bool LuaBundleFixture::StepUntil(const std::function<bool()>& done, double dt, int limitMs) {
    return testsupport::StepUntil(done, dt, limitMs);
}

XLuaManager* LuaBundleFixture::host() { return XLuaManager::Instance(); }

AssetBundles::AssetBundleManager* LuaBundleFixture::manager() { return AssetBundles::AssetBundleManager::Instance(); }

}  // namespace luabundletest
