-- The update subsystem's classes: updater, URL settings, HTTP helper, file helpers.
local S = require("surface")
local dir = assert(..., "a temporary folder is the first argument")

local URL = S.class("URLSetting")
-- The server settings read nil until the URL list set them.
local names = {"REPORT_ERROR_URL", "LOGIN_URL", "APP_DOWNLOAD_URL", "SERVER_RESOURCE_URL", "SERVER_APP_VERSION",
               "SERVER_RES_VERSION", "SERVER_MAINTAINCE"}
for _, name in ipairs(URL and names or {}) do
  if not pcall(function() URL[name] = "" end) then S.check(false, "URLSetting.%s does not take a string", name) end
end
S.staticReadwrites("URLSetting", URL, {
  "REPORT_ERROR_URL", "LOGIN_URL", "APP_DOWNLOAD_URL", "SERVER_RESOURCE_URL", "SERVER_APP_VERSION",
  "SERVER_RES_VERSION", "SERVER_MAINTAINCE", "UpdateTextConfig", "LanTypeConfig",
})
if URL then
  URL.LOGIN_URL = "http://127.0.0.1/login"
  S.check(URL.LOGIN_URL == "http://127.0.0.1/login", "URLSetting.LOGIN_URL did not keep the value")
  URL.UpdateTextConfig = {[7] = "seven"}
  S.check(URL.UpdateTextConfig[7] == "seven", "URLSetting.UpdateTextConfig did not keep the table")
end

local Http = S.class("SimpleHttp")
S.statics("SimpleHttp", Http, {"HttpGet", "HttpPostForJson", "HttpPost"})
S.staticReads("SimpleHttp", Http, {"newInstance"})
local runner = Http and Http.newInstance
S.methods("SimpleHttp", runner, {"StartHttp", "StarPostHttp"})
if runner then native.Engine.Object.Destroy(runner.gameObject) end

local G = S.class("GameUtility")
S.statics("GameUtility", G, {
  "FormatToEnginePath", "FormatToSysFilePath", "FullPathToAssetPath", "GetFileExtension", "GetSpecifyFilesInFolder",
  "GetAllFilesInFolder", "GetAllDirsInFolder", "CheckFileAndCreateDirWhenNeeded", "CheckDirAndCreateWhenNeeded",
  "SafeWriteAllBytes", "SafeWriteAllLines", "SafeWriteAllText", "SafeReadAllBytes", "SafeReadAllLines",
  "SafeReadAllText", "DeleteDirectory", "SafeClearDir", "SafeDeleteDir", "SafeDeleteFile", "SafeRenameFile",
  "SafeCopyFile",
})
-- The two screenshot operations belong to the service object.
local utility = G and G.Instance
S.methods("GameUtility", utility, {"GetScreenShotPath", "CaptureScreen"})
if G then
  local file = dir .. "/a/b.txt"
  S.check(G.SafeWriteAllText(file, "hello"), "SafeWriteAllText failed")
  S.check(G.SafeReadAllText(file) == "hello", "SafeReadAllText read %s", tostring(G.SafeReadAllText(file)))
  S.check(G.GetFileExtension(file) == ".txt", "GetFileExtension is %s", tostring(G.GetFileExtension(file)))
end

S.done()
