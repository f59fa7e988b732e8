// The Lua host over a packed Lua bundle loaded by the bundle manager: what require finds, the
// hotfix and game entry order, restarts over a replaced bundle, which events reach the game, and
// Lua functions held by C++ across a restart.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "bundles/AssetBundleManager.h"
#include "engine/core/SceneManager.h"
#include "lua/XLuaManager.h"
#include "tests/lua_bundles/LuaBundleFixture.h"

namespace {

using luabundletest::LuaBundleFixture;
using Lines = std::vector<std::string>;

// Runs a Lua host whose scripts come out of a packed bundle, and judges order by the trace those
// scripts write with record(). A test writes its scripts first; Launch() then packs them, loads
// the bundle and runs the common entry and the hotfix, while the game entry waits for StartGame().
// A script written after a pack is not seen until the project is packed again and the manager is
// emptied, initialised and given the Lua bundle anew. The trace keeps growing, so ClearTrace()
// marks where each checked phase begins.
class LuaBundleHostTest : public LuaBundleFixture {
protected:
    // A game whose entry points record what reached them.
    void WriteGame(const std::string& version = "v1") {
        // The version goes into the trace and into the language text, so a test can tell which
        // bundle the running scripts came from: "v2" gives "main v2" and "v2 text of k".
        Script("Util.Main", "record('main " + version + "')");
        // Loading the module and starting it leave separate lines, which lets a trace show that
        // the module was read again and not just started again.
        Script("XLua.HotfixMain",
               "record('hotfix loaded') HotfixMain = {Start = function() record('hotfix start') end,"
               " Stop = function() record('hotfix stop') end}");
        // Each pass of the loop makes a function with its own n, so every entry point records its
        // own name. Loading GameMain records nothing; only calls into it do.
        Script("GameMain",
               "GameMain = {}\n"
               "for _, n in ipairs{'Start','OnLevelWasLoaded','OnApplicationQuit','ChangeAccount','GameSelfExit'} do\n"
               "  GameMain[n] = function() record(n) end\n"
               "end\n"
               "function CustomCallBack(msg) record('custom ' .. msg) end\n"
               "function GetLocalTempText(key) return '" +
                   version + " text of ' .. key end");
    }
};

TEST_F(LuaBundleHostTest, LaunchRunsTheCommonEntryThenTheHotfixOutOfTheBundle) {
    WriteGame();
    Launch();
    // The exact comparison also shows that no game entry point ran, since GameMain.Start would
    // have added "Start".
    EXPECT_EQ(Trace(), (Lines{"main v1", "hotfix loaded", "hotfix start"}));
    EXPECT_TRUE(manager()->IsAssetBundleResident("lua.assetbundle"));
    // The message is evaluated only when the check fails, so Errors()[0] is not read from an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(LuaBundleHostTest, RequireFindsModulesByDottedAndSlashedNames) {
    Script("Global.AllLanTypes", "record('languages') return {English = 'en', Default = 'en'}");
    Script("UI.Login.View", "return {chunk = debug.getinfo(1, 'S').source}");
    Script("Broken", "local t = nil\nreturn t.field");
    Launch();
    struct Case {
        std::string script;
        std::string expression;
        std::string expected;
    } cases[] = {
        // Both spellings read Lua/Global/AllLanTypes.lua.bytes; the launch chain uses the slashed one.
        {"AllLanTypes = require \"Global/AllLanTypes\"", "AllLanTypes.Default", "en"},
        {"dotted = require('Global.AllLanTypes')", "dotted.English", "en"},
        // The rewritten name is the chunk's name.
        {"view = require('UI.Login.View')", "view.chunk", "UI/Login/View.lua"},
    };
    // The scripts assign globals, which stay in the environment for Eval to read afterwards.
    for (const auto& c : cases) {
        host()->SafeDoString(c.script);
        EXPECT_EQ(Eval(c.expression), c.expected) << c.script;
    }
    // This has to come before Broken is required, because that one logs an error on purpose.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    // package.loaded is keyed by the name given, so each spelling ran the module once.
    EXPECT_EQ(Trace(), (Lines{"languages", "languages"}));

    // SafeDoString logs the Lua error instead of throwing. The failing index stands on the second
    // line of the module, hence ":2:" after the chunk name in the message.
    host()->SafeDoString("require('Broken')");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Broken.lua\"]:2: attempt to index a nil value"), std::string::npos)
        << log.Errors()[0];
}

TEST_F(LuaBundleHostTest, MissingOrNotPreloadedScriptsLogTheLoaderErrors) {
    Script("Util.Main", "record('main')");
    // Packing alone, without Launch(), leaves the manager uninitialised so that the cases can go
    // through the stages one by one.
    Pack();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string module;
        std::string loaderError;
    } cases[] = {
        {"no bundle manager yet", [] {}, "Util.Main", "MapAssetPath failed : Lua/Util/Main.lua.bytes"},
        {"map read, Lua bundle not loaded", [&] { InitializeManager(); }, "Util.Main",
         "Load lua script failed : Lua/Util/Main.lua.bytes, You should preload lua assetbundle first!!!"},
        {"not in the bundle", [&] { LoadLuaBundle(); }, "No.Such", "MapAssetPath failed : Lua/No/Such.lua.bytes"},
    };
    // The cases build on each other: each prepare() adds one stage to what the earlier ones set
    // up, so their order matters.
    for (const auto& c : cases) {
        c.prepare();
        // Cleared after prepare(), so that only what the require itself logs is counted.
        log.Clear();
        host()->SafeDoString("require('" + c.module + "')");
        const auto errors = log.Errors();
        // One failed require logs twice: the loader names the asset path, then SafeDoString
        // reports the exception that require raised.
        ASSERT_EQ(errors.size(), 2u) << c.what;
        EXPECT_EQ(errors[0], c.loaderError) << c.what;
        EXPECT_EQ(errors[1].rfind("xLua exception : ", 0), 0u) << errors[1];
        EXPECT_NE(errors[1].find("module '" + c.module + "' not found"), std::string::npos) << errors[1];
    }
    EXPECT_TRUE(Trace().empty()) << "no script ran: the loader never loads a bundle itself";
}

TEST_F(LuaBundleHostTest, ReloadScriptRunsTheModuleAgainAndStartHotfixTrueStopsFirst) {
    WriteGame();
    Launch();
    ClearTrace();
    // Launch() has already run this module, so a plain require would return the cached result and
    // record nothing.
    host()->ReloadScript("Util.Main");
    host()->ReloadScript("GameMain");  // never loaded: simply loads it
    EXPECT_EQ(Trace(), Lines{"main v1"});
    // GameMain is silent when loaded, so its table is what proves that the second reload worked.
    EXPECT_EQ(Eval("type(GameMain.Start)"), "function");

    ClearTrace();
    host()->StartHotfix(true);
    EXPECT_EQ(Trace(), (Lines{"hotfix stop", "hotfix loaded", "hotfix start"}))
        << "the old replacements are withdrawn before the module is read again";
}

TEST_F(LuaBundleHostTest, EventsReachTheGameOnlyAfterStartGameAndAgainOnlyAfterARestartedStart) {
    WriteGame();
    Launch();
    struct Event {
        std::function<void(XLuaManager*)> raise;
        std::string reached;
    } events[] = {
        {[](XLuaManager* h) { h->OnApplicationQuit(); }, "OnApplicationQuit"},
        {[](XLuaManager* h) { h->OnAccountChange(); }, "ChangeAccount"},
        {[](XLuaManager* h) { h->GameSelfExit(); }, "GameSelfExit"},
        {[](XLuaManager* h) { h->CustomCallBack("m"); }, "custom m"},
    };
    // raiseAll and reachedAll walk the same table in the same order, so the traces can be compared
    // line by line.
    auto raiseAll = [&] {
        for (const auto& e : events) e.raise(host());
    };
    auto reachedAll = [&] {
        Lines all;
        for (const auto& e : events) all.push_back(e.reached);
        return all;
    };

    ClearTrace();
    raiseAll();
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(log.Contains("CustomCallBack 1m")) << "the log line is written even before the game starts";

    host()->StartGame();
    // StartGame() records "Start", which would otherwise precede the events.
    ClearTrace();
    raiseAll();
    EXPECT_EQ(Trace(), reachedAll());

    // The trace still holds the four events raised above, so the scene loads are counted and not
    // compared as a whole.
    engine::SceneManager::LoadSceneFromJson(R"({"name":"Main","objects":[]})");
    engine::SceneManager::LoadSceneFromJson(R"({"name":"Second","objects":[]})");
    const Lines trace = Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "OnLevelWasLoaded"), 1) << "only the first scene load";

    host()->Restart();
    host()->StartHotfix(false);
    EXPECT_FALSE(host()->get_HasGameStart());
    // The restart and the hotfix start have written lines of their own, such as "hotfix stop".
    ClearTrace();
    raiseAll();
    EXPECT_TRUE(Trace().empty()) << "a restart drops the game-started state";
    host()->StartGame();
    ClearTrace();
    raiseAll();
    EXPECT_EQ(Trace(), reachedAll());
}

TEST_F(LuaBundleHostTest, RestartAfterTheLuaBundleWasReplacedRunsTheNewScripts) {
    WriteGame("v1");
    Launch();
    host()->StartGame();
    ASSERT_EQ(host()->deleGetLang("k"), "v1 text of k");

    // The hot update's road: new bundles in the persistent folder, the manager emptied and set up
    // again, the Lua bundle loaded again, then the environment restarted.
    WriteGame("v2");
    // The packaged v1 bundle stays where it is; "main v2" in the trace below shows that the
    // persistent one is used.
    Pack("persistent", "1.0.1");
    auto cleanup = manager()->StartCoroutine(manager()->Cleanup());
    // Cleanup is a coroutine and advances only with the frames, so it must be stepped to its end
    // before the manager is initialised again.
    ASSERT_TRUE(StepUntil([&] { return cleanup.IsDone(); }));
    InitializeManager();
    LoadLuaBundle();
    // Cleared before Restart() because the old environment's "hotfix stop" is part of what is
    // expected.
    ClearTrace();
    host()->Restart();
    host()->StartHotfix(false);
    EXPECT_EQ(Trace(), (Lines{"hotfix stop", "main v2", "hotfix loaded", "hotfix start"}));

    // The receivers bound by the first start still point into the disposed environment: calling
    // one fails with a clear error, never a crash.
    ASSERT_TRUE(host()->deleGetLang);
    // ADD_FAILURE records a failure without throwing by default, so the catch block sees only the
    // error of the disposed environment.
    try {
        host()->deleGetLang("k");
        ADD_FAILURE() << "a function of a disposed environment must not run";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("environment has been disposed"), std::string::npos) << e.what();
    }
    // The new game start binds the receivers again, this time to the functions of the v2 scripts.
    host()->StartGame();
    EXPECT_EQ(host()->deleGetLang("k"), "v2 text of k");
}

}  // namespace
