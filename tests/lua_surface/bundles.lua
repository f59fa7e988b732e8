-- The bundle system's classes under native.AssetBundles.
local S = require("surface")

local Manager = S.class("AssetBundles.AssetBundleManager")
local mgr = Manager and Manager.Instance
S.methods("AssetBundleManager", mgr, {
  "Cleanup", "SetAssetBundleResident", "IsAssetBundleResident", "IsAssetBundleLoaded", "GetAssetBundleCache",
  "IsAssetLoaded", "GetAssetCache", "AddAssetCache", "AddAssetbundleAssetsCache", "ClearAssetsCache",
  "GetAssetBundleAsyncCreater", "LoadAssetBundleAsync", "DownloadWebResourceAsync", "DownloadAssetFileAsync",
  "DownloadAssetBundleAsync", "RequestAssetFileAsync", "RequestAssetBundleAsync", "UnloadUnusedAssetBundle",
  "UnloadAllUnusedResidentAssetBundles", "MapAssetPath", "LoadAssetAsync",
})
S.reads("AssetBundleManager", mgr, {"ManifestBundleName", "curManifest", "DownloadUrl", "IsProsessRunning"})
if mgr then
  S.check(mgr.ManifestBundleName == "AssetBundles", "ManifestBundleName is %s", tostring(mgr.ManifestBundleName))
  mgr:SetAssetBundleResident("lua.assetbundle", true)
  S.check(mgr:IsAssetBundleResident("lua.assetbundle"), "SetAssetBundleResident did not stick")
  S.check(not mgr:IsAssetBundleLoaded("nothing.assetbundle"), "an unknown bundle reads as loaded")
  local ok, bundleName, assetName = mgr:MapAssetPath("Lua/Nothing.lua.bytes")
  S.check(ok == false and bundleName == "" and assetName == "", "MapAssetPath of an unmapped path")
end

local loaders = {
  {"AssetBundles.AssetBundleAsyncLoader", {}},
  {"AssetBundles.AssetAsyncLoader", {"AssetName"}},
}
for _, row in ipairs(loaders) do
  local name, extraReads = row[1], row[2]
  local cls = S.class(name)
  S.statics(name, cls, {"Get", "Recycle"})
  local loader = cls and cls.Get()
  S.methods(name, loader, {"Init", "IsDone", "Progress", "Update", "Dispose"})
  S.reads(name, loader, {"Sequence", table.unpack(extraReads)})
  if loader then
    S.check(math.type(loader.Sequence) == "integer" and loader.Sequence >= 1, "%s.Sequence is %s", name, tostring(loader.Sequence))
    loader:Dispose()
  end
end

local Requester = S.class("AssetBundles.ResourceWebRequester")
S.statics("ResourceWebRequester", Requester, {"Get", "Recycle"})
local req = Requester and Requester.Get()
S.methods("ResourceWebRequester", req, {"Init", "IsDone", "Start", "Progress", "Update", "Dispose"})
S.reads("ResourceWebRequester", req, {"Sequence", "noCache", "assetbundleName", "url", "assetbundle", "bytes", "text", "error"})
if req then
  req:Init("x.assetbundle", "http://127.0.0.1:1/x.assetbundle", true)
  S.check(req.url == "http://127.0.0.1:1/x.assetbundle" and req.noCache == true, "ResourceWebRequester.Init did not set url/noCache")
  req:Dispose()
end

local U = S.class("AssetBundles.AssetBundleUtility")
S.statics("AssetBundleUtility", U, {
  "GetStreamingAssetsFilePath", "GetStreamingAssetsDataPath", "GetPersistentFilePath", "GetPersistentDataPath",
  "CheckPersistentFileExsits", "GetAssetBundleFileUrl", "AssetBundlePathToAssetBundleName", "PackagePathToAssetsPath",
  "IsPackagePath", "AssetsPathToPackagePath",
})
if U then
  S.check(U.AssetBundlePathToAssetBundleName("Lua") == "lua.assetbundle", "AssetBundlePathToAssetBundleName(Lua) is %s",
          tostring(U.AssetBundlePathToAssetBundleName("Lua")))
end

local Mapping = S.class("AssetBundles.AssetsPathMapping")
local mapping = Mapping and Mapping()
S.methods("AssetsPathMapping", mapping, {"Initialize", "MapAssetPath", "GetAllAssetNames", "GetAssetBundleName"})
S.reads("AssetsPathMapping", mapping, {"AssetbundleName", "AssetName"})

local Manifest = S.class("AssetBundles.Manifest")
local manifest = Manifest and Manifest()
S.methods("Manifest", manifest, {
  "LoadFromAssetbundle", "SaveBytes", "SaveToDiskCahce", "GetAssetBundleHash", "GetAllAssetBundleNames",
  "GetAllAssetBundlesWithVariant", "GetAllDependencies", "GetDirectDependencies", "CompareTo",
})
S.reads("Manifest", manifest, {"assetbundleManifest", "AssetbundleName", "Length"})
if manifest then
  S.check(manifest.Length == 0 and #manifest:GetAllAssetBundleNames() == 0, "an empty manifest is not empty")
end

S.done()
