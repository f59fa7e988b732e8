-- The launch subsystem's services: logging and the notice dialog.
local S = require("surface")

local Helper = S.class("LoggerHelper")
local helper = Helper and Helper.Instance
S.methods("LoggerHelper", helper, {"Dispose", "LogToMainThread"})
if helper then
  helper:LogToMainThread(0, "queued from Lua")
  native.Engine.Engine.Step(1 / 60)
end

local Tip = S.class("UINoticeTip")
local tip = Tip and Tip.Instance
S.methods("UINoticeTip", tip, {"ShowOneButtonTip", "ShowTwoButtonTip", "ShowThreeButtonTip", "HideTip", "Dispose"})
S.reads("UINoticeTip", tip, {"LastClickIndex", "IsShowing", "progress", "isDone"})
S.readwrites("UINoticeTip", tip, {"UIGameObject"})
if tip then
  S.check(tip.LastClickIndex == Tip.LastClickIndex, "LastClickIndex differs between object and class")
  S.check(tip.isDone == false, "isDone without a dialog object")
end

S.done()
