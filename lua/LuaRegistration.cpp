// Lua registration of the Lua host's own classes.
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
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    binding::PushDeclaredClassTable(L, fullName);
    for (const auto& f : fns) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
}

void RegisterXLuaManager(binding::LuaEnv& env) {
    using X = XLuaManager;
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
        .StaticMethod("CustomLoader", [](std::string name) { return X::CustomLoader(name); })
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
}

void RegisterMessaging(binding::LuaEnv& env) {
    binding::Class<XLuaMessenger>(env, "XLuaMessenger")
        .StaticMethod("AddListener", &XLuaMessenger::AddListener)
        .StaticMethod("RemoveListener", &XLuaMessenger::RemoveListener)
        .StaticField("MessageNameTypeMap", &XLuaMessenger::MessageNameTypeMap);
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
    AddStaticFunctions(env, "XLuaHelper",
                       {{"CreateArrayInstance", &XLuaHelper::CreateArrayInstance},
                        {"CreateListInstance", &XLuaHelper::CreateListInstance},
                        {"CreateDictionaryInstance", &XLuaHelper::CreateDictionaryInstance},
                        {"CreateActionDelegate", &XLuaHelper::CreateActionDelegate},
                        {"CreateCallbackDelegate", &XLuaHelper::CreateCallbackDelegate}});
}

// Not part of the published surface; reachable for scripts that know it.
void RegisterCoroutineRunner(binding::LuaEnv& env) {
    binding::Class<CoroutineRunner>(env, "CoroutineRunner")
        .Base<engine::Component>()
        .Method("YieldAndCallback", [](CoroutineRunner& self, engine::Routine toYield, std::function<void()> callback) {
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
    binding::PushClassTable(L, "EngineObjectExtension");
    lua_getglobal(L, "native");
    lua_getfield(L, -1, "IsNull");
    lua_setfield(L, -3, "IsNull");
}

}  // namespace

void RegisterLuaHostClasses(binding::LuaEnv& env) {
    RegisterXLuaManager(env);
    RegisterMessaging(env);
    RegisterXLuaHelper(env);
    RegisterCoroutineRunner(env);
    RegisterEngineObjectExtension(env);
}
