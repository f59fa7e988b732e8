-- The Lua host's classes: XLuaManager, XLuaMessenger, XLuaHelper, MessageName, IsNull.
local S = require("surface")

local X = S.class("XLuaManager")
local host = X and X.Instance
S.methods("XLuaManager", host, {
  "GetLuaEnv", "OnInit", "Restart", "SafeDoString", "StartHotfix", "StopHotfix", "StartGame", "ReloadScript",
  "OnApplicationQuit", "OnAccountChange", "GameSelfExit", "CustomCallBack", "Dispose",
})
S.statics("XLuaManager", X, {"CustomLoader"})
S.reads("XLuaManager", host, {"HasGameStart", "AssetbundleName"})
S.readwrites("XLuaManager", host, {"GetAssetbundleUpdater", "deleGetLang", "OnSdkLoginData", "OnSDKCustomCall"})
if host then
  S.check(host.AssetbundleName == "lua.assetbundle", "AssetbundleName is %s", tostring(host.AssetbundleName))
  S.check(host.HasGameStart == false, "HasGameStart before StartGame")
  local f = function() return "x" end
  host.deleGetLang = f
  S.check(type(host.deleGetLang) == "function" and host.deleGetLang("k") == "x", "deleGetLang does not keep a function")
  host.deleGetLang = nil
end
-- The loader's name is an in-out parameter: it comes back rewritten beside the (missing) bytes.
if X then
  local bytes, name = X.CustomLoader("UI.Login.View")
  S.check(bytes == nil and name == "UI/Login/View.lua", "CustomLoader answered %s, %s", tostring(bytes), tostring(name))
  S.check(not pcall(X.CustomLoader, nil), "CustomLoader took nil for a name")
end

local M = S.class("XLuaMessenger")
S.statics("XLuaMessenger", M, {"CreateDelegate", "AddListener", "RemoveListener", "Broadcast", "CastType"})
S.staticReadwrites("XLuaMessenger", M, {"MessageNameTypeMap"})

local H = S.class("XLuaHelper")
S.statics("XLuaHelper", H, {
  "CreateArrayInstance", "CreateListInstance", "CreateDictionaryInstance", "CreateActionDelegate",
  "CreateCallbackDelegate", "MakeGenericListType", "MakeGenericDictionaryType", "MakeGenericActionType",
  "MakeGenericCallbackType",
})

local N = S.class("MessageName")
S.check(N and N.MN_TEST_MSG == "TestMsg", "MessageName.MN_TEST_MSG is %s", tostring(N and N.MN_TEST_MSG))

-- A round trip through the messenger with a typed listener.
if M and H and N then
  local map = M.MessageNameTypeMap
  map[N.MN_TEST_MSG] = H.MakeGenericCallbackType({"System.Int32"})
  M.MessageNameTypeMap = map
  local got
  local listener = M.CreateDelegate(N.MN_TEST_MSG, function(v) got = v end)
  M.AddListener(N.MN_TEST_MSG, listener)
  M.Broadcast(N.MN_TEST_MSG, 3.0)
  S.check(math.type(got) == "integer" and got == 3, "Broadcast delivered %s", tostring(got))
  M.RemoveListener(N.MN_TEST_MSG, listener)
end

-- IsNull on every engine object, and as the extension's own operation.
local go = native.Engine.GameObject.Create("surface_isnull")
S.methods("GameObject", go, {"IsNull", "AddMissingComponent"})
local Ext = S.class("EngineObjectExtension")
S.statics("EngineObjectExtension", Ext, {"IsNull"})
local added = go:AddMissingComponent("TouchPress")
S.check(added ~= nil and go:AddMissingComponent("TouchPress") == added, "AddMissingComponent added a second component")
S.check(go:IsNull() == false and added:IsNull() == false, "a live object reads as null")
native.Engine.Object.Destroy(go)
native.Engine.Engine.Step(1 / 60)
S.check(go:IsNull() == true and added:IsNull() == true, "a destroyed object does not read as null")
if Ext then
  S.check(Ext.IsNull(nil) == true and Ext.IsNull(go) == true, "EngineObjectExtension.IsNull of nil or a destroyed object")
  S.check(Ext.IsNull(native.Engine.GameObject.Create("alive")) == false, "EngineObjectExtension.IsNull of a live object")
end

S.done()
