// Scripts out of the Lua bundle driving the bundle classes: a hotfix that replaces a routine of
// the bundle manager with a Lua routine C++ waits on, a Lua coroutine that loads an asset and
// waits on its loader, and the members scripts reach on each class.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "binding/LuaEnv.h"
#include "binding/LuaRoutine.h"
#include "binding/LuaStack.h"
#include "binding/Values.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/Manifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "lua/CoroutineRunner.h"
#include "lua/XLuaManager.h"
#include "tests/lua_bundles/LuaBundleFixture.h"

namespace {

using luabundletest::LuaBundleFixture;
using Lines = std::vector<std::string>;

// Starts the host on prepared bundles and checks how Lua and the C++ bundle classes work on each
// other. Most tests first put scripts and assets into the bundles, then call Launch, then step
// frames until a routine or request is done. Scripts report in two ways: lines passed to record
// come back in order from Trace, and globals are read with Eval. The two helpers carry a Lua value
// over into C++, holding the environment's mutex while they touch its stack. Hooks set with
// native.hotfix apply to a whole class and are taken off by passing nil.
class LuaBundleClassesTest : public LuaBundleFixture {
protected:
    // Starts the Lua function at global `name` as a step routine on the host.
    engine::RoutineHandle StartLuaRoutine(const std::string& name) {
        binding::LuaEnv* env = host()->GetLuaEnv();
        engine::Routine routine;
        {
            // Declared ahead of the stack guard and so released after it: the stack is dealt with
            // while the mutex is still held.
            std::lock_guard lock(env->Mutex());
            lua_State* L = env->L();
            binding::StackGuard guard(L);
            // The name is evaluated as an expression, so a field such as Probe.Run works too. Its
            // value is left on top of the stack, where the conversion reads it.
            luaL_dostring(L, ("return " + name).c_str());
            routine = binding::Convert<engine::Routine>::Get(L, -1);
        }
        // The block above has ended, so the routine starts without this function holding the
        // mutex.
        return host()->StartCoroutine(std::move(routine));
    }

    // Evaluates an expression and shares ownership of the object it gives. The result is made
    // before the guard and the lock end, so the caller may use it without holding the mutex.
    template <class T>
    std::shared_ptr<T> Global(const std::string& expression) {
        binding::LuaEnv* env = host()->GetLuaEnv();
        std::lock_guard lock(env->Mutex());
        lua_State* L = env->L();
        binding::StackGuard guard(L);
        luaL_dostring(L, ("return " + expression).c_str());
        return binding::Convert<std::shared_ptr<T>>::Get(L, -1);
    }
};

TEST_F(LuaBundleClassesTest, AHotfixReturnsALuaRoutineThatCppWaitsOn) {
    Script("Util.Main", "");
    // The replacement returns a function instead of running at once. That function becomes the
    // routine Cleanup hands to C++, so it may yield a wait like a routine written in C++.
    Script("XLua.HotfixMain", R"(
        local M = native.AssetBundles.AssetBundleManager
        HotfixMain = {}
        function HotfixMain.Start()
          native.hotfix(M, 'Cleanup', function(self)
            return function()
              record('cleanup begins ' .. tostring(self == M.Instance))
              coroutine.yield(native.WaitForSeconds(0.5))
              record('cleanup ends')
            end
          end)
        end
        function HotfixMain.Stop() native.hotfix(M, 'Cleanup', nil) end
    )");
    Launch();
    auto handle = manager()->StartCoroutine(manager()->Cleanup());
    // Four steps are 0.4 s, short of the half second; three more reach 0.7 s and let the routine
    // finish.
    for (int frame = 0; frame < 4; ++frame) Step(0.1);
    EXPECT_FALSE(handle.IsDone()) << "the Lua routine still waits its half second";
    EXPECT_EQ(Trace(), Lines{"cleanup begins true"});
    for (int frame = 0; frame < 3; ++frame) Step(0.1);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FALSE(handle.Failed());
    EXPECT_EQ(Trace(), (Lines{"cleanup begins true", "cleanup ends"}));
    EXPECT_TRUE(manager()->IsAssetBundleLoaded("lua.assetbundle")) << "the replacement ran instead of the body";

    // Stopping the hotfix restores the manager's own cleanup, which empties the caches.
    host()->StopHotfix();
    // The same call as before, now with the C++ body: this time the bundle is gone from the cache,
    // and the trace stays at two lines because the Lua routine did not run again.
    auto own = manager()->StartCoroutine(manager()->Cleanup());
    ASSERT_TRUE(StepUntil([&] { return own.IsDone(); }));
    EXPECT_FALSE(manager()->IsAssetBundleLoaded("lua.assetbundle"));
    EXPECT_EQ(Trace().size(), 2u);
}

TEST_F(LuaBundleClassesTest, ALuaCoroutineLoadsAnAssetThroughTheManagerAndWaitsOnItsLoader) {
    Asset("Data/hello.bytes", "hello from the data bundle");
    // The script just defines Probe; the work waits until the test starts it as a routine. Out
    // parameters come back as further results after the return value, and are empty strings on a
    // miss. The asset is put into Probe before the loader is disposed, so that something still
    // holds it afterwards.
    Script("Util.Main", R"(
        Probe = {}
        function Probe.Run()
          local mgr = native.AssetBundles.AssetBundleManager.Instance
          local ok, bundle, asset = mgr:MapAssetPath('Data/hello.bytes')
          record('map ' .. tostring(ok) .. ' ' .. bundle .. ' ' .. asset)
          local missed, noBundle, noAsset = mgr:MapAssetPath('Data/none.bytes')
          record('miss ' .. tostring(missed) .. ' [' .. noBundle .. '][' .. noAsset .. ']')
          local loader = mgr:LoadAssetAsync('Data/hello.bytes')
          record('waiting ' .. loader.AssetName .. ' ' .. tostring(loader:IsDone()))
          coroutine.yield(loader)
          record('loaded ' .. tostring(loader:Progress()) .. ' ' .. tostring(mgr:IsAssetLoaded('Data/hello.bytes')))
          Probe.asset = loader.asset
          record('cached ' .. tostring(mgr:GetAssetCache('Data/hello.bytes') == loader.asset))
          record('text ' .. loader.asset.text)
          loader:Dispose()
          local req = mgr:RequestAssetFileAsync('app_version.bytes')
          coroutine.yield(req)
          record('version ' .. req.text .. ' ' .. tostring(req.error))
          req:Dispose()
          record('deps ' .. #mgr.curManifest:GetAllDependencies('data.assetbundle'))
        end
    )");
    Launch();
    // Started after Launch, because the function uses the manager's instance and its manifest.
    auto handle = StartLuaRoutine("Probe.Run");
    ASSERT_TRUE(StepUntil([&] { return handle.IsDone(); }));
    EXPECT_FALSE(handle.Failed());
    // Index 0 is read when the check fails, so an empty list is not touched.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    // The loader is handed out unfinished and reads as complete after the yield; a request that
    // went well has nil as its error.
    EXPECT_EQ(Trace(), (Lines{"map true data.assetbundle Data/hello.bytes", "miss false [][]",
                              "waiting Data/hello.bytes false", "loaded 1.0 true", "cached true",
                              "text hello from the data bundle", "version 1.0.0 nil", "deps 0"}));
    // The loader was disposed inside the routine, so this shows that the asset outlives it through
    // the Lua global.
    auto text = Global<engine::TextAsset>("Probe.asset");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello from the data bundle");
}

TEST_F(LuaBundleClassesTest, ScriptsReachTheMembersOfEveryBundleClass) {
    // `members` tells a method by its type. For anything else it writes the value back to itself
    // and looks for the read-only error; a name that is absent or can be written comes out as
    // missing. In the pattern the hyphen is escaped, since a bare one has a special meaning to
    // Lua.
    Script("Util.Main", R"(
        local A = native.AssetBundles
        local mgr = A.AssetBundleManager.Instance
        probes = {
          manager = mgr,
          bundleLoader = mgr:LoadAssetBundleAsync('lua.assetbundle'),
          assetLoader = mgr:LoadAssetAsync('Lua/Util/Main.lua.bytes'),
          requester = A.ResourceWebRequester.Get(),
          mapping = A.AssetsPathMapping(),
          manifest = A.Manifest(),
        }
        -- 'name' when it is a method, 'name=' when it is a read-only property
        function members(object, names)
          local found = {}
          for _, name in ipairs(names) do
            if type(object[name]) == 'function' then
              found[#found + 1] = name
            else
              local ok, err = pcall(function() object[name] = object[name] end)
              found[#found + 1] = (not ok and err:find('is read%-only')) and (name .. '=') or ('missing ' .. name)
            end
          end
          return table.concat(found, ' ')
        end
    )");
    Launch();
    // `names` is both the question and the expected answer, with = marking a read-only property.
    // Get and Recycle are looked up on the class table, not on an object, because they are static.
    struct Case {
        std::string object;
        std::string names;
    } cases[] = {
        {"probes.manager",
         "Cleanup SetAssetBundleResident IsAssetBundleResident IsAssetBundleLoaded GetAssetBundleCache IsAssetLoaded "
         "GetAssetCache AddAssetCache AddAssetbundleAssetsCache ClearAssetsCache GetAssetBundleAsyncCreater "
         "LoadAssetBundleAsync DownloadWebResourceAsync DownloadAssetFileAsync DownloadAssetBundleAsync "
         "RequestAssetFileAsync RequestAssetBundleAsync UnloadUnusedAssetBundle UnloadAllUnusedResidentAssetBundles "
         "MapAssetPath LoadAssetAsync ManifestBundleName= curManifest= DownloadUrl= IsProsessRunning="},
        {"probes.bundleLoader", "Init IsDone Progress Update Dispose Sequence="},
        {"native.AssetBundles.AssetBundleAsyncLoader", "Get Recycle"},
        {"probes.assetLoader", "Init IsDone Progress Update Dispose Sequence= AssetName="},
        {"native.AssetBundles.AssetAsyncLoader", "Get Recycle"},
        {"probes.requester",
         "Init IsDone Start Progress Update Dispose Sequence= noCache= assetbundleName= url= assetbundle= bytes= text= "
         "error="},
        {"native.AssetBundles.ResourceWebRequester", "Get Recycle"},
        {"native.AssetBundles.AssetBundleUtility",
         "GetStreamingAssetsFilePath GetStreamingAssetsDataPath GetPersistentFilePath GetPersistentDataPath "
         "CheckPersistentFileExsits GetAssetBundleFileUrl AssetBundlePathToAssetBundleName PackagePathToAssetsPath "
         "IsPackagePath AssetsPathToPackagePath"},
        {"probes.mapping", "Initialize MapAssetPath GetAllAssetNames GetAssetBundleName AssetbundleName= AssetName="},
        {"probes.manifest",
         "LoadFromAssetbundle SaveBytes SaveToDiskCahce GetAssetBundleHash GetAllAssetBundleNames "
         "GetAllAssetBundlesWithVariant GetAllDependencies GetDirectDependencies CompareTo assetbundleManifest= "
         "AssetbundleName= Length="},
    };
    // Turns the expected text into a Lua list by dropping the = marks and making each space a
    // quote, comma, quote: "Init Sequence=" is asked as {'Init', 'Sequence'} and has to come back
    // as "Init Sequence=". A missing member therefore shows by name in the failure.
    for (const auto& c : cases) {
        std::string names;
        for (char ch : c.names) {
            if (ch == ' ') names += "', '";
            else if (ch != '=') names += ch;
        }
        EXPECT_EQ(Eval("members(" + c.object + ", {'" + names + "'})"), c.names) << c.object;
    }
}

TEST_F(LuaBundleClassesTest, OutParametersAndDefaultsFromLua) {
    Asset("Data/hello.bytes", "hello");
    // The raw literal leaves \n to Lua, which makes the line breaks between the mapping's entries.
    // For the bad call, select(2, ...) skips pcall's false and keeps the message.
    Script("Util.Main", R"(
        local A = native.AssetBundles
        local map = A.AssetsPathMapping()
        map:Initialize('a.assetbundle,Data/x.bytes\na.assetbundle,Data/y.bytes\n')
        local ok, bundle, asset = map:MapAssetPath('Data/y.bytes')
        mapped = table.concat({tostring(ok), bundle, asset, table.concat(map:GetAllAssetNames('a.assetbundle'), '+')}, ' ')
        local mgr = A.AssetBundleManager.Instance
        -- One argument keeps the C++ defaults (packaged data only; keep dependencies).
        local req = mgr:RequestAssetFileAsync('res_version.bytes')
        requestUrl = req.url
        req:Dispose()
        hash = mgr.curManifest:GetAssetBundleHash('data.assetbundle')
        badCall = select(2, pcall(function() return mgr:LoadAssetAsync(42) end))
    )");
    // A persistent copy that a wrong default (persistent first) would pick.
    std::filesystem::create_directories(dir.path() / "persistent/AssetBundles");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Launch.
    std::ofstream(dir.path() / "persistent/AssetBundles/res_version.bytes") << "9.9.9";
    Launch();
    EXPECT_EQ(Eval("mapped"), "true a.assetbundle Data/y.bytes Data/x.bytes+Data/y.bytes");
    // The persistent copy exists as well, so the packaged path shows that the default was applied
    // and not that the other file was absent.
    EXPECT_EQ(Eval("requestUrl"), dir / "packaged/AssetBundles/res_version.bytes");
    EXPECT_EQ(Eval("#hash"), "32");
    EXPECT_NE(Eval("hash"), std::string(32, '0'));
    // A number where a path belongs is refused with an error that names the class and the method.
    EXPECT_NE(Eval("badCall").find("AssetBundles.AssetBundleManager.LoadAssetAsync"), std::string::npos)
        << Eval("badCall");
}

}  // namespace

namespace {

// The getter makes a bundle that Lua reaches through a weak handle: something must own it.
TEST_F(LuaBundleClassesTest, AScriptReadsTheManifestOutOfARequestersBundle) {
    Launch();
    // `req` is a global because the next chunk goes on with it once the request is done.
    host()->SafeDoString(R"(
        local A = native.AssetBundles
        req = A.AssetBundleManager.Instance:RequestAssetBundleAsync('AssetBundles')
    )");
    ASSERT_TRUE(StepUntil([&] { return Eval("req:IsDone()") == "true"; }));
    // The collection runs between fetching the bundle and using it, so a bundle owned by nothing
    // but the Lua handle's short life would be caught here. Disposing the requester then has to
    // turn the same handle null.
    host()->SafeDoString(R"(
        local bundle = req.assetbundle
        alive = not native.IsNull(bundle)
        collectgarbage()
        local manifest = native.AssetBundles.Manifest()
        manifest:LoadFromAssetbundle(bundle)
        count = manifest.Length
        req:Dispose()
        gone = native.IsNull(bundle)
    )");
    EXPECT_EQ(Eval("alive"), "true");
    EXPECT_NE(Eval("count"), "0");
    // A chunk that stopped before the count would leave it nil, which also differs from "0", so
    // both are ruled out.
    EXPECT_NE(Eval("count"), "nil");
    EXPECT_EQ(Eval("gone"), "true") << "the requester let go of it";
}

}  // namespace

namespace {

// A replacement body works on the state the operation works on, once native.hotfix opened it.
TEST_F(LuaBundleClassesTest, AHotfixBodyReachesThePrivateStateOfItsClass) {
    Launch();
    // The private member is read before a hotfix touches its class, and again afterwards. An empty
    // table opens a class without replacing any of its methods. No frame passes within the chunk,
    // so the loader is still at work when its progress and the manager's list are read.
    host()->SafeDoString(R"(
        local A = native.AssetBundles
        local mgr = A.AssetBundleManager.Instance
        hidden = tostring(mgr.prosessingAssetBundleAsyncLoader)
        native.hotfix(A.AssetBundleAsyncLoader, 'Progress', function(self)
          return self.waitingCount * 10 + #self.waitingList + (self.isOver and 100 or 0)
        end)
        native.hotfix(A.AssetBundleManager, {})
        loader = mgr:LoadAssetBundleAsync('absent.assetbundle')  -- its fetch fails; it still completes
        progress = loader:Progress()
        live = #mgr.prosessingAssetBundleAsyncLoader
        local net = native.Networks.TcpNetwork()
        net:SetHostPort('example.invalid', 4242)
        native.hotfix(native.Networks.TcpNetwork, {})
        where = net.mIp .. ':' .. net.mPort
    )");
    EXPECT_EQ(Eval("hidden"), "nil") << "closed until a hotfix opens the class";
    // The replacement computes 1 * 10 + 1 + 0 from the loader's own fields; a finished loader
    // would have added 100. The result passes through Progress and comes back as a float.
    EXPECT_EQ(Eval("progress"), "11.0") << "one bundle awaited, not over";
    EXPECT_EQ(Eval("live"), "1");
    EXPECT_EQ(Eval("where"), "example.invalid:4242");
    // The failed fetch still has to bring the loader to its end, or whoever waits on it would
    // hang.
    ASSERT_TRUE(StepUntil([&] { return Eval("loader:IsDone()") == "true"; }));
    // Takes the replacement off the class again before the loader is disposed.
    host()->SafeDoString("native.hotfix(native.AssetBundles.AssetBundleAsyncLoader, 'Progress', nil) loader:Dispose()");
}

}  // namespace

namespace {

// A hotfix that keeps the receiver of a constructor hook outlives the object: a manifest a script
// made and dropped, a manifest C++ made and freed, a component destroyed. The kept handle reads
// as null and touching it is a Lua error; under the address sanitizer a handle that still pointed
// at the object would read freed memory here.
TEST_F(LuaBundleClassesTest, AKeptConstructorReceiverReadsAsNullOnceItsObjectIsGone) {
    Launch();
    // `m` is what keeps the manifest alive; `kept` refers to it without owning it. Dropping `m`
    // and collecting therefore frees the object while the handle stays in the script's hands, and
    // both a property read and a method call through it are then tried under pcall.
    host()->SafeDoString(R"(
        local A = native.AssetBundles
        native.hotfix(A.Manifest, '.ctor', function(self) kept = self; keptLength = self.Length end)
        native.hotfix(native.CoroutineRunner, '.ctor', function(self) runner = self end)
        local m = A.Manifest()
        aliveWhileHeld = not kept:IsNull() and kept.Length == 0 and rawequal(kept, kept)
        m = nil
        collectgarbage()
        collectgarbage()
        nullOnceFreed = kept:IsNull()
        readOk, readError = pcall(function() return kept.Length end)
        callOk = pcall(function() return kept:GetAllAssetBundleNames() end)
    )");
    // The length was read inside the hook, so the members had been set up by the time it ran.
    EXPECT_EQ(Eval("keptLength"), "0") << "the hook sees a built object";
    EXPECT_EQ(Eval("aliveWhileHeld"), "true");
    EXPECT_EQ(Eval("nullOnceFreed"), "true");
    EXPECT_EQ(Eval("readOk"), "false");
    EXPECT_NE(Eval("readError").find("destroyed object"), std::string::npos) << Eval("readError");
    EXPECT_EQ(Eval("callOk"), "false");

    // The hook is still on the class, so building a manifest in C++ runs it too and puts a new
    // receiver into `kept`, which is why the handle is live again.
    auto made = std::make_unique<AssetBundles::Manifest>();
    EXPECT_EQ(Eval("kept:IsNull()"), "false");
    made.reset();
    EXPECT_EQ(Eval("kept:IsNull()"), "true");
    // The outer parentheses cut pcall's results down to the first, leaving Eval a single value.
    EXPECT_EQ(Eval("(pcall(function() return kept.AssetbundleName end))"), "false");

    engine::GameObject* go = engine::GameObject::Create("Runner");
    go->AddComponent<CoroutineRunner>();
    EXPECT_EQ(Eval("runner:IsNull()"), "false") << "a component being built is a live object";
    // Destroying the object takes its component along, and the receiver kept by the other hook
    // turns null with it.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(Eval("runner:IsNull()"), "true");
    // The hooks hold for the class, not for one object, so they are removed once the checks are
    // done. The space ending the first literal separates the two statements when the literals are
    // joined.
    host()->SafeDoString(
        "native.hotfix(native.AssetBundles.Manifest, '.ctor', nil) "
        "native.hotfix(native.CoroutineRunner, '.ctor', nil)");
}

}  // namespace
