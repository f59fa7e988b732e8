// The Lua host over real scripts read through its loader: module names, error texts, the hotfix
// and game entry points, restarts, and which events reach the game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "lua/CoroutineRunner.h"
#include "lua/LuaUpdater.h"
#include "lua/XLuaManager.h"
#include "tests/lua/LuaHostFixture.h"

namespace {

using luatest::LuaHostFixture;
using Lines = std::vector<std::string>;

class XLuaManagerTest : public LuaHostFixture {
protected:
    // A game whose entry points record what reached them.
    void WriteGame() {
        // mainRuns is a global of the Lua environment, so it counts runs within one environment.
        // The trace outlives a restart and the counter does not, which lets a test tell a second
        // run in the old environment from a first run in a new one.
        Script("Util.Main", "record('main') mainRuns = (mainRuns or 0) + 1");
        // Loading the module and calling its Start leave separate lines, so a test can see whether
        // a restart read the module again or merely called Start on the table it already had.
        Script("XLua.HotfixMain",
               "record('hotfix loaded') HotfixMain = {Start = function() record('hotfix start') end,"
               " Stop = function() record('hotfix stop') end}");
        // The five entry points are closures over the loop variable, each recording its own name.
        // CustomCallBack and GetLocalTempText are plain globals because StartGame binds those
        // outside the GameMain table. A receiver with no global here, such as the one for login
        // data, must stay unbound.
        Script("GameMain",
               "GameMain = {}\n"
               "for _, n in ipairs{'Start','OnLevelWasLoaded','OnApplicationQuit','ChangeAccount','GameSelfExit'} do\n"
               "  GameMain[n] = function() record(n) end\n"
               "end\n"
               "function CustomCallBack(msg) record('custom ' .. msg) end\n"
               "function GetLocalTempText(key) return 'text of ' .. key end");
    }
};

// The chunk returns its own first argument, which is the module name that require passes in. One
// run thus shows both the file the loader asked for and the name the chunk was given.
TEST_F(XLuaManagerTest, RequireReadsThePackagePathOfTheRewrittenModuleName) {
    struct Case {
        std::string module;
        std::string packagePath;
    } cases[] = {
        {"UI.Login.View", "Lua/UI/Login/View.lua.bytes"},
        {"GameMain", "Lua/GameMain.lua.bytes"},
        {"Global.AllLanTypes", "Lua/Global/AllLanTypes.lua.bytes"},
    };
    for (const auto& c : cases) {
        Script(c.module, "return {name = ...}");
        // Dropping earlier reads makes the comparison below exact: one require of UI.Login.View
        // must cause a single read, of Lua/UI/Login/View.lua.bytes.
        requested.clear();
        host()->SafeDoString("loaded = require('" + c.module + "')");
        EXPECT_EQ(requested, Lines{c.packagePath}) << c.module;
        // The rewritten name is what the chunk is known by.
        EXPECT_EQ(Eval("loaded.name"), c.module);
        EXPECT_TRUE(log.Errors().empty()) << c.module;
    }
}

TEST_F(XLuaManagerTest, MissingScriptsLogTheLoaderErrorsAndTheFailedRequire) {
    // Gives the path a mapping but no content, so the second case gets past the lookup and fails
    // at the load. The first case, No.Such, has no mapping and fails one step earlier.
    MapOnly("Lua/NotCached.lua.bytes");
    struct Case {
        std::string module;
        std::string loaderError;
    } cases[] = {
        {"No.Such", "MapAssetPath failed : Lua/No/Such.lua.bytes"},
        {"NotCached", "Load lua script failed : Lua/NotCached.lua.bytes, You should preload lua assetbundle first!!!"},
    };
    for (const auto& c : cases) {
        log.Clear();
        host()->LoadScript(c.module);
        const auto errors = log.Errors();
        // One failed LoadScript logs twice: first the loader's own reason, then the error of the
        // require that found no module. ASSERT is needed because both entries are indexed below.
        ASSERT_EQ(errors.size(), 2u) << c.module;
        EXPECT_EQ(errors[0], c.loaderError);
        // rfind with position 0 can match only at the start of the text, so a result of 0 means
        // the message begins with this prefix.
        EXPECT_EQ(errors[1].rfind("xLua exception : ", 0), 0u) << errors[1];
        EXPECT_NE(errors[1].find("module '" + c.module + "' not found"), std::string::npos) << errors[1];
    }
}

TEST_F(XLuaManagerTest, SafeDoStringLogsMessageAndStackAndCarriesOn) {
    // The nil index sits on the second line of the chunk, which is why the message must carry the
    // number 2 after the chunk name.
    host()->SafeDoString("local x = nil\nlocal y = x.field");
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("xLua exception : [string \"chunk\"]:2: attempt to index a nil value", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find("\n stack traceback:"), std::string::npos) << errors[0];

    // An error in one run must leave the environment usable for the next one.
    host()->SafeDoString("answer = 42");
    EXPECT_EQ(Eval("answer"), "42");

    // The error from the first run is still in the log and would spoil the check that nothing is
    // written after Dispose.
    log.Clear();
    host()->Dispose();
    EXPECT_EQ(host()->GetLuaEnv(), nullptr);
    host()->SafeDoString("error('not run')");
    EXPECT_TRUE(log.Texts().empty()) << "no environment: nothing runs, nothing is logged";
}

TEST_F(XLuaManagerTest, BuiltInModulesAreRegistered) {
    // The pattern captures each run of digits and collects the captures in a table, so '12,345,6'
    // gives three entries that join to 12+345+6. The function pattern then raises an error in the
    // middle of a match, which pcall must catch with its text intact.
    host()->SafeDoString(
        "local lpeg = require 'lpeg'\n"
        "local digits = lpeg.C(lpeg.R('09')^1)\n"
        "local list = lpeg.Ct(digits * (',' * digits)^0)\n"
        "parsed = table.concat(list:match('12,345,6'), '+')\n"
        "local ok, err = pcall(lpeg.match, lpeg.P(function() error('inside capture') end), 'x')\n"
        "captureError = tostring(not ok and err:find('inside capture') ~= nil)\n"
        "modules = ''\n"
        "for _, n in ipairs{'pb', 'pb.buffer', 'pb.slice', 'pb.io', 'pb.conv', 'crypt'} do\n"
        "  modules = modules .. n .. '=' .. type(require(n)) .. ' '\n"
        "end");
    // The streamed message is evaluated only when the check fails, so index 0 is not read while
    // the error list is empty.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    EXPECT_EQ(Eval("parsed"), "12+345+6");
    EXPECT_EQ(Eval("captureError"), "true");
    EXPECT_EQ(Eval("modules"), "pb=table pb.buffer=table pb.slice=table pb.io=table pb.conv=table crypt=table ");
    // A Lua error raised by a pattern errors out of lpeg's frames and is caught by the safe run.
    log.Clear();
    host()->SafeDoString("require('lpeg').match(require('lpeg').P(function() error('boom') end), 'x')");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("boom"), std::string::npos);
}

TEST_F(XLuaManagerTest, OnInitRunsTheCommonEntryAndAttachesTheTick) {
    WriteGame();
    host()->OnInit();
    EXPECT_EQ(Trace(), Lines{"main"});
    EXPECT_NE(host()->gameObject()->GetComponent<LuaUpdater>(), nullptr);
    // A second OnInit must find the LuaUpdater already on the host's object; a second component
    // would tick Lua twice a frame.
    host()->OnInit();
    EXPECT_EQ(host()->gameObject()->GetComponents<LuaUpdater>().size(), 1u) << "the tick component is reused";
}

TEST_F(XLuaManagerTest, HotfixStartAndRestartOrder) {
    WriteGame();
    // With false the module is loaded and started and no Stop is called, as there is nothing to
    // withdraw yet. With true, below, Stop runs on the old table first, since reading the module
    // again replaces the HotfixMain global that holds it.
    host()->StartHotfix(false);
    EXPECT_EQ(Trace(), (Lines{"hotfix loaded", "hotfix start"}));
    ClearTrace();
    host()->StartHotfix(true);
    EXPECT_EQ(Trace(), (Lines{"hotfix stop", "hotfix loaded", "hotfix start"}))
        << "the old replacements are withdrawn before the module is read again";
    ClearTrace();
    host()->ReloadScript("Util.Main");
    EXPECT_EQ(Trace(), Lines{"main"}) << "reloading a module never loaded simply loads it";
}

TEST_F(XLuaManagerTest, StartGameBindsReceiversAndMarksTheGameStarted) {
    WriteGame();
    EXPECT_FALSE(host()->get_HasGameStart());
    host()->StartGame();
    EXPECT_EQ(Trace(), Lines{"Start"});
    EXPECT_TRUE(host()->get_HasGameStart());
    ASSERT_TRUE(host()->deleGetLang);
    // The call goes through the bound receiver into GetLocalTempText and back, so the argument and
    // the returned string both cross the boundary.
    EXPECT_EQ(host()->deleGetLang("k"), "text of k");
    EXPECT_TRUE(host()->OnSDKCustomCall);
    EXPECT_FALSE(host()->OnSdkLoginData) << "a global that does not exist binds as none";
}

TEST_F(XLuaManagerTest, EventsReachTheGameOnlyAfterItStarted) {
    WriteGame();
    // The same four host calls are fired before the start, after it and after a restart, so the
    // three results differ only by the state of the host.
    auto fire = [&] {
        host()->OnApplicationQuit();
        host()->OnAccountChange();
        host()->GameSelfExit();
        host()->CustomCallBack("m");
    };
    fire();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(log.Count("CustomCallBack 1m"), 1u) << "the callback's line is written even before the game started";

    host()->StartGame();
    ClearTrace();
    fire();
    // Two names change on the way: the host's OnAccountChange arrives as ChangeAccount, and
    // CustomCallBack passes its text on to the global of the same name.
    EXPECT_EQ(Trace(), (Lines{"OnApplicationQuit", "ChangeAccount", "GameSelfExit", "custom m"}));

    ClearTrace();
    host()->Restart();
    EXPECT_FALSE(host()->get_HasGameStart());
    // Restart writes to the trace itself, because it runs the common entry again. Those lines must
    // go before the silence of the events can be checked.
    ClearTrace();
    fire();
    // Scene loads reach the host through the engine and not by a direct call, so this path needs
    // its own check after the restart.
    engine::SceneManager::LoadSceneFromJson(R"({"name":"Next","objects":[]})");
    EXPECT_TRUE(Trace().empty()) << "after a restart nothing is forwarded until StartGame runs again";
}

TEST_F(XLuaManagerTest, OnlyTheFirstSceneLoadIsForwarded) {
    WriteGame();
    host()->StartGame();
    ClearTrace();
    engine::SceneManager::LoadSceneFromJson(R"({"name":"A","objects":[]})");
    engine::SceneManager::LoadSceneFromJson(R"({"name":"B","objects":[]})");
    EXPECT_EQ(Trace(), Lines{"OnLevelWasLoaded"});
}

// Scene A loads while the game has not started, so it is not forwarded, yet it uses up the single
// forward. Scene B then stays silent even though the game is running by that time.
TEST_F(XLuaManagerTest, FirstSceneLoadBeforeTheGameStartedIsConsumed) {
    WriteGame();
    host()->Startup();
    engine::SceneManager::LoadSceneFromJson(R"({"name":"A","objects":[]})");
    host()->StartGame();
    ClearTrace();
    engine::SceneManager::LoadSceneFromJson(R"({"name":"B","objects":[]})");
    EXPECT_TRUE(Trace().empty());
}

TEST_F(XLuaManagerTest, RestartStopsHotfixThenBuildsAFreshEnvironment) {
    WriteGame();
    host()->OnInit();
    host()->StartHotfix(false);
    host()->StartGame();
    binding::LuaEnv* old = host()->GetLuaEnv();
    host()->SafeDoString("leftover = 1");
    ClearTrace();
    host()->Restart();
    // The order shows which environment ran what: Stop needs the old one still alive, and the
    // common entry runs in the new one. HotfixMain is not loaded again by Restart; that takes
    // another StartHotfix.
    EXPECT_EQ(Trace(), (Lines{"hotfix stop", "main"}));
    EXPECT_NE(host()->GetLuaEnv(), nullptr);
    EXPECT_EQ(Eval("leftover"), "nil") << "a fresh environment";
    // Util.Main has run twice by now, once from OnInit and once from Restart, but the counter
    // began again from nil in the new environment.
    EXPECT_EQ(Eval("mainRuns"), "1");
    EXPECT_TRUE(host()->deleGetLang) << "the receivers bound by StartGame are kept";
    // The receiver still tests as set, so checking it for emptiness does not tell a caller whether
    // it can be called. After a restart it throws until StartGame binds the receivers again.
    EXPECT_THROW(host()->deleGetLang("k"), std::exception) << "but they belong to the old environment";
    (void)old;
}

TEST_F(XLuaManagerTest, RestartFromInsideLuaKeepsTheRunningEnvironmentUntilItIsIdle) {
    WriteGame();
    host()->OnInit();
    ClearTrace();
    // Restart is called while this chunk is still running in the environment to be replaced.
    // Closing that environment at once would pull the state out from under the chunk, so its
    // disposal is put off and the assignment after the call can still run.
    host()->SafeDoString("native.XLuaManager.Instance:Restart() afterRestart = true");
    EXPECT_EQ(Trace(), (Lines{"main"})) << "the fresh environment ran the common entry";
    EXPECT_NE(log.Count("cannot be disposed now"), 0u);
    // The assignment went into the globals of the retired environment, while Eval reads those of
    // the new one.
    EXPECT_EQ(Eval("afterRestart"), "nil") << "the host now holds the new environment";
    Step();  // the retired environment is disposed by the next frame
    host()->SafeDoString("ok = true");
    EXPECT_EQ(Eval("ok"), "true");
}

// The engine resumes the coroutine from C: the main state's stack is empty while it runs.
TEST_F(XLuaManagerTest, RestartFromACoroutineTheEngineResumesWaitsUntilItIsIdle) {
    WriteGame();
    host()->OnInit();
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<CoroutineRunner>();
    // The work after Restart matters: building a hundred strings makes the retired state allocate,
    // and finished is set last, so the coroutine really goes on running in an environment the host
    // has already let go.
    host()->SafeDoString(
        "co = coroutine.create(function()\n"
        "  coroutine.yield()\n"
        "  native.XLuaManager.Instance:Restart()\n"
        "  local t = {} for i = 1, 100 do t[i] = tostring(i) end\n"
        "  finished = #t\n"
        "end)");
    engine::Routine routine = RoutineOf("co");
    bool done = false;
    runner->YieldAndCallback(std::move(routine), [&] { done = true; });
    ClearTrace();
    // The frames have to carry the coroutine past its first yield, through the restart and to its
    // end, at which point the callback sets done.
    Step(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(Trace(), (Lines{"main"})) << "the fresh environment ran the common entry";
    EXPECT_NE(log.Count("cannot be disposed now"), 0u);
    Step();
    host()->SafeDoString("ok = true");
    EXPECT_EQ(Eval("ok"), "true");
}

TEST_F(XLuaManagerTest, TheBundleNameIsTheLuaFoldersBundle) {
    EXPECT_EQ(host()->get_AssetbundleName(), "lua.assetbundle");
    // Scripts must read the same name as C++ does, here through the property of the instance.
    EXPECT_EQ(Eval("native.XLuaManager.Instance.AssetbundleName"), "lua.assetbundle");
}

}  // namespace
