// Lua registration of the Lua host's own classes.
#include <exception>
#include <optional>
#include <string>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/LuaRoutine.h"
#include "binding/LuaStack.h"
#include "lua/CoroutineRunner.h"
#include "lua/MessageName.h"
#include "lua/ShellRegistration.h"
#include "lua/XLuaHelper.h"
#include "lua/XLuaManager.h"
#include "lua/XLuaMessenger.h"

namespace {

// Adds raw Lua functions as static members of a registered class.
void AddStaticFunctions(binding::LuaEnv& env, const char* fullName, std::initializer_list<luaL_Reg> fns) {
    // Held until return, because the class table stays on the shared Lua stack while the loop
    // fills it.
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    // Without a Lua state there is nothing to register into, so the call ends quietly.
    if (!L) return;
    // Nothing below pops the class table; the guard brings the stack back to its former height on
    // return.
    binding::StackGuard guard(L);
    binding::PushDeclaredClassTable(L, fullName);
    for (const auto& f : fns) {
        lua_pushcfunction(L, f.func);
        // The function is on top and the class table just below it, hence -2. lua_setfield pops
        // the function, which leaves the table on top for the next entry.
        lua_setfield(L, -2, f.name);
    }
}

// Pushes the loader's two results; false (nothing pushed) when the loader threw.
bool PushCustomLoaderResults(lua_State* L, std::string filepath) {
    try {
        // CustomLoader may rewrite filepath, so it has to run before filepath is pushed as the
        // second result. An empty optional becomes nil, whereas an empty script becomes an empty
        // string, so Lua can tell the two apart.
        const std::optional<std::string> bytes = XLuaManager::CustomLoader(filepath);
        if (bytes) lua_pushlstring(L, bytes->data(), bytes->size());
        else lua_pushnil(L);
        lua_pushlstring(L, filepath.data(), filepath.size());
        return true;
    } catch (const std::exception& e) {
        // Lua copies the text, so it outlives the exception. It stays on top of the stack as the
        // value that lua_error raises in CustomLoaderFromLua.
        lua_pushfstring(L, "XLuaManager.CustomLoader: %s", e.what());
        return false;
    }
}

// XLuaManager.CustomLoader(name) -> the script's bytes (nil when not found), the rewritten name:
// the name is an in-out parameter, so it comes back as the second result.
int CustomLoaderFromLua(lua_State* L) {
    // lua_tolstring would also accept a number and convert it in place, so the type is tested
    // first.
    if (lua_type(L, 1) != LUA_TSTRING) {
        return luaL_error(L, "XLuaManager.CustomLoader: bad argument #1 (string expected, got %s)",
                          luaL_typename(L, 1));
    }
    std::size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    // lua_error may leave by longjmp, which skips destructors. The loader's C++ objects therefore
    // live in the helper, and the temporary string ends with this condition, before the error is
    // raised.
    if (!PushCustomLoaderResults(L, std::string(name, len))) return lua_error(L);
    return 2;
}

void RegisterXLuaManager(binding::LuaEnv& env) {
    using X = XLuaManager;
    // StartHotfix has a second form for calls without an argument, which passes false.
    binding::Class<X>(env, "XLuaManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return X::Instance(); })
        .Method("GetLuaEnv", &X::GetLuaEnv)
        .Method("OnInit", &X::OnInit)
        .Method("Restart", &X::Restart)
        .Method("SafeDoString", &X::SafeDoString)
        .Method("StartHotfix", &X::StartHotfix, [](X& x) { x.StartHotfix(false); })
        .Method("StopHotfix", &X::StopHotfix)
        .Method("StartGame", &X::StartGame)
        .Method("ReloadScript", &X::ReloadScript)
        .Method("OnApplicationQuit", &X::OnApplicationQuit)
        .Method("OnAccountChange", &X::OnAccountChange)
        .Method("GameSelfExit", &X::GameSelfExit)
        .Method("CustomCallBack", &X::CustomCallBack)
        .Method("Dispose", &X::Dispose)
        .Property("HasGameStart", &X::get_HasGameStart)
        .Property("AssetbundleName", &X::get_AssetbundleName)
        .Property("GetAssetbundleUpdater", &X::get_GetAssetbundleUpdater, &X::set_GetAssetbundleUpdater)
        .Field("deleGetLang", &X::deleGetLang)
        .Field("OnSdkLoginData", &X::OnSdkLoginData)
        .Field("OnSDKCustomCall", &X::OnSDKCustomCall);
    // Bound as a raw function because it returns two values and reports its own argument errors.
    // The class table is looked up by name, so this follows the declaration above.
    AddStaticFunctions(env, "XLuaManager", {{"CustomLoader", &CustomLoaderFromLua}});
}

void RegisterMessaging(binding::LuaEnv& env) {
    binding::Class<XLuaMessenger>(env, "XLuaMessenger")
        .StaticMethod("AddListener", &XLuaMessenger::AddListener)
        .StaticMethod("RemoveListener", &XLuaMessenger::RemoveListener)
        .StaticField("MessageNameTypeMap", &XLuaMessenger::MessageNameTypeMap);
    // These functions work on the Lua stack themselves, so they are added as raw functions, unlike
    // AddListener and RemoveListener, whose arguments the binding converts.
    AddStaticFunctions(env, "XLuaMessenger",
                       {{"CreateDelegate", &XLuaMessenger::CreateDelegate},
                        {"Broadcast", &XLuaMessenger::Broadcast},
                        {"CastType", &XLuaMessenger::CastType}});
    binding::Class<MessageName>(env, "MessageName").Constant("MN_TEST_MSG", std::string(MessageName::MN_TEST_MSG));
}

void RegisterXLuaHelper(binding::LuaEnv& env) {
    binding::Class<XLuaHelper>(env, "XLuaHelper")
        .StaticMethod("AddMissingComponent", &XLuaHelper::AddMissingComponent)
        .StaticMethod("MakeGenericListType", &XLuaHelper::MakeGenericListType)
        .StaticMethod("MakeGenericDictionaryType", &XLuaHelper::MakeGenericDictionaryType)
        .StaticMethod("MakeGenericActionType", &XLuaHelper::MakeGenericActionType)
        .StaticMethod("MakeGenericCallbackType", &XLuaHelper::MakeGenericCallbackType);
    // CreateArrayInstance, CreateListInstance and CreateDictionaryInstance make the runtime's
    // container objects: they come with the containers (lua/RuntimeRegistration.cpp).
    AddStaticFunctions(env, "XLuaHelper",
                       {{"CreateActionDelegate", &XLuaHelper::CreateActionDelegate},
                        {"CreateCallbackDelegate", &XLuaHelper::CreateCallbackDelegate}});
}

// Not part of the published surface; reachable for scripts that know it.
void RegisterCoroutineRunner(binding::LuaEnv& env) {
    binding::Class<CoroutineRunner>(env, "CoroutineRunner")
        .Base<engine::Component>()
        .Method("YieldAndCallback", [](CoroutineRunner& self, engine::Routine toYield, std::function<void()> callback) {
            // Both parameters arrive by value and are moved on, so the runner receives them
            // without a further copy.
            self.YieldAndCallback(std::move(toYield), std::move(callback));
        });
}

// native.EngineObjectExtension.IsNull(obj): the same test every handle offers as obj:IsNull(),
// for scripts that call the extension by its class.
void RegisterEngineObjectExtension(binding::LuaEnv& env) {
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    // The stack grows to class table, native, IsNull. With the function on top, the class table is
    // at -3, which is where the last call stores it.
    binding::PushClassTable(L, "EngineObjectExtension");
    lua_getglobal(L, "native");
    // Copies the function value as it is now, so native.IsNull has to be set before this runs; a
    // later replacement in native would not show up here.
    lua_getfield(L, -1, "IsNull");
    lua_setfield(L, -3, "IsNull");
}

}  // namespace

// The environment needs its native table, with IsNull in it, before this call, since the last step
// reads both.
void RegisterLuaHostClasses(binding::LuaEnv& env) {
    RegisterXLuaManager(env);
    RegisterMessaging(env);
    RegisterXLuaHelper(env);
    RegisterCoroutineRunner(env);
    RegisterEngineObjectExtension(env);
}
