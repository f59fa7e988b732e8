-- The launch scene's two components, found where the launch chain puts them; scripts cannot
-- create them, only reach them.
local S = require("surface")

S.class("GameLaunch")
local launch = native.Engine.GameObject.Find("GameLaunch"):GetComponent("GameLaunch")
S.methods("GameLaunch", launch, {"StartCheckUpdate"})

S.class("AssetbundleUpdater")
local updater = native.Engine.GameObject.Find("UILaunch"):GetComponent("AssetbundleUpdater")
S.methods("AssetbundleUpdater", updater, {"StartCheckUpdate", "DestroySelf"})

S.done()
