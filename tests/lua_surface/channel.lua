-- The channel manager, GameChannel.ChannelManager.
local S = require("surface")

local M = S.class("GameChannel.ChannelManager")
local mgr = M and M.instance
S.methods("ChannelManager", mgr, {
  "StopPush", "ResumePush", "IsStoppedPush", "SDKLogin", "SDKLogout", "SDKPay", "SDKData", "SDKReport", "SDKExit",
  "SDKCallCustom", "GetSdkDeviceId", "GetSdkUDId", "GetMetaData", "APPExit", "Init", "CreateChannel",
  "IsInternalVersion", "GetProductName", "IsGooglePlay", "GetChannelName", "GetChannelId", "GetSdkChannelId",
  "GetAnnounceURL", "GetStartUpURL", "GetIosStatusURL", "InitSDK", "OnLogin", "Dispose",
})
S.reads("ChannelManager", mgr, {"channelName"})
S.readwrites("ChannelManager", mgr, {"resVersion", "appVersion"})
if mgr then
  mgr.resVersion = "1.2.3"
  S.check(mgr.resVersion == "1.2.3", "resVersion did not keep the value")
end

S.done()
