-- Engine facilities scripts lean on beside the shell's classes: the object base operations,
-- transforms, the screen and stored preferences.
local S = require("surface")
local Engine = native.Engine

local Object = S.class("Engine.Object")
S.statics("Engine.Object", Object, {"Destroy", "DestroyImmediate", "DontDestroyOnLoad", "Instantiate"})

local root = Engine.GameObject.Create("Root")
local child = Engine.GameObject.Create("Child")
local t = child.transform
S.methods("Transform", t, {"GetChild", "Find", "SetParent", "GetSiblingIndex", "SetSiblingIndex",
                           "SetAsFirstSibling", "SetAsLastSibling", "Translate", "Rotate", "RotateAround", "LookAt",
                           "TransformPoint", "InverseTransformPoint", "TransformDirection",
                           "InverseTransformDirection", "TransformVector", "InverseTransformVector", "IsChildOf",
                           "SetPositionAndRotation",
                           "DetachChildren"})
S.readwrites("Transform", t, {"localPosition", "position", "localScale", "localEulerAngles", "eulerAngles",
                              "localRotation", "rotation", "right", "up", "forward", "parent"})
S.reads("Transform", t, {"childCount", "lossyScale", "root"})

S.check(t:SetParent(root.transform) and t.parent == root.transform, "SetParent did not take")
S.check(root.transform:SetParent(t) == false and root.transform.parent == nil, "a parent went under its child")
S.check(root.transform:Find("Child") == t and root.transform:GetChild(0) == t, "the child is not found")
S.check(root.transform:GetChild(-1) == nil and root.transform:GetChild(1) == nil, "an index out of range found a child")
root.transform.localPosition = {10, 0, 0}
t.localPosition = {1, 2, 3}
local p = t.position
S.check(p.x == 11 and p[2] == 2 and p.z == 3, "world position %s", tostring(p))

-- A scene object's copy has copies of its children; destroying the copy leaves the original.
if Object then
  local copy = Object.Instantiate(root)
  S.check(copy ~= root and copy.transform.childCount == 1, "Instantiate did not copy the children")
  local copiedChild = copy.transform:GetChild(0)
  Object.Destroy(copy)
  S.check(not copy:IsNull(), "Destroy took effect before the end of the frame")
  Engine.Engine.Step(1 / 60)
  S.check(copy:IsNull() and copiedChild:IsNull() and not root:IsNull(), "Destroy of the copy")
  local press = root:AddComponent("TouchPress")
  Object.DestroyImmediate(press)
  S.check(press:IsNull() and root:GetComponent("TouchPress") == nil, "DestroyImmediate of a component")
end

-- A UI object's transform is a rectangle transform and still a transform.
local ui = Engine.UI.UIBuilder.FromJson('{"name": "Panel", "components": [{"type": "RectTransform"}]}')
S.check(ui ~= nil, "no UI object built")
if ui then
  S.methods("RectTransform", ui.transform, {"SetParent", "StretchToFill"})
  S.check(ui.transform:SetParent(root.transform) and ui.transform.parent == root.transform, "a rectangle transform's parent")
end

local Screen = S.class("Engine.Screen")
S.staticReads("Engine.Screen", Screen, {"width", "height", "dpi"})
S.staticReadwrites("Engine.Screen", Screen, {"sleepTimeout", "fullScreen"})
S.statics("Engine.Screen", Screen, {"SetResolution"})
S.check(Screen and Screen.NeverSleep == -1, "Screen.NeverSleep")

local App = S.class("Engine.Application")
S.staticReads("Engine.Application", App, {"dataPath", "streamingAssetsPath", "persistentDataPath", "temporaryCachePath",
                                           "version", "identifier", "platform", "isMobilePlatform", "systemLanguage",
                                           "internetReachability"})
S.staticReadwrites("Engine.Application", App, {"targetFrameRate"})
S.statics("Engine.Application", App, {"OpenURL"})
S.check(App and type(App.systemLanguage) == "string" and App.systemLanguage ~= "", "systemLanguage is no name")

local Prefs = S.class("Engine.PlayerPrefs")
S.statics("Engine.PlayerPrefs", Prefs, {"GetInt", "SetInt", "GetFloat", "SetFloat", "GetString", "SetString",
                                        "HasKey", "DeleteKey", "DeleteAll", "Save"})
S.check(Prefs and Prefs.GetInt("surface.absent", 7) == 7 and Prefs.GetString("surface.absent") == "",
        "a missing preference does not give the fallback")

S.done()
