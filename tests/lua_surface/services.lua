-- Application services as a game's script uses them: scenes loaded asynchronously with their
-- events, touches, keys and the mouse injected over several frames, system information, and
-- resources from the packaged data (the test puts a "Resources" folder there).
local S = require("surface")
local Engine = native.Engine
local Step = function(n) for _ = 1, n or 1 do Engine.Engine.Step(1 / 60) end end

-- Scenes ------------------------------------------------------------------------------------
local SM = S.class("Engine.SceneManagement.SceneManager")
S.statics("SceneManager", SM, {"LoadScene", "LoadSceneAsync", "UnloadSceneAsync", "GetActiveScene", "SetActiveScene",
                               "GetSceneByName", "GetSceneAt", "CreateScene", "RegisterScene", "sceneLoaded",
                               "sceneUnloaded", "activeSceneChanged", "MoveGameObjectToScene"})
S.staticReads("SceneManager", SM, {"sceneCount"})
local Mode = native.Engine.SceneManagement.LoadSceneMode
S.check(Mode.Single == 0 and Mode.Additive == 1, "LoadSceneMode")

local function scene(name, object)
  return string.format('{"name": "%s", "objects": [{"name": "%s", "components": []}]}', name, object)
end
S.check(SM.RegisterScene("Level1", scene("Level1", "Hero")), "RegisterScene")
S.check(SM.RegisterScene("Level2", scene("Level2", "Shop")), "RegisterScene")
S.check(not SM.RegisterScene("Broken", "{"), "a broken document was registered")

local loaded, unloaded = {}, {}
local function onLoaded(s, mode) loaded[#loaded + 1] = s.name .. ":" .. mode end
SM.sceneLoaded("+", onLoaded)
SM.sceneUnloaded("+", function(s) unloaded[#unloaded + 1] = s.name end)
local changes = {}
SM.activeSceneChanged("+", function(previous, next)
  local gone = native.EngineObjectExtension.IsNull(previous)
  changes[#changes + 1] = (gone and "-" or previous.name) .. ">" .. next.name
end)

-- The load waits for activation at 0.9; allowed, it activates and answers its loaded event.
local op = SM.LoadSceneAsync("Level1")
S.reads("AsyncOperation", op, {"isDone", "progress"})
S.readwrites("AsyncOperation", op, {"allowSceneActivation", "priority"})
S.check(not op.isDone and op.progress == 0, "the load ran before a frame")
op.allowSceneActivation = false
Step(2)
S.check(not op.isDone and math.abs(op.progress - 0.9) < 1e-6 and #loaded == 0,
        "a held load: done %s, progress %s, events %d", tostring(op.isDone), tostring(op.progress), #loaded)
local completedWith
op:completed("+", function(o) completedWith = o end)
op.allowSceneActivation = true
Step()
S.check(op.isDone and op.progress == 1 and completedWith == op, "the load did not complete")
S.check(loaded[1] == "Level1:0", "sceneLoaded: %s", tostring(loaded[1]))
S.check(SM.GetActiveScene().name == "Level1" and Engine.GameObject.Find("Hero") ~= nil, "Level1 is not active")

-- Additive, waited for from a routine written as an enumerator (MoveNext/Current).
local additive = SM.LoadSceneAsync("Level2", Mode.Additive)
local steps, finished = 0, false
local enumerator = {
  MoveNext = function(self)
    steps = steps + 1
    self.Current = additive
    return steps == 1
  end,
}
local runner = Engine.GameObject.Create("Runner"):AddMissingComponent("CoroutineRunner")
native.Engine.Object.DontDestroyOnLoad(runner.gameObject)
runner:YieldAndCallback(enumerator, function() finished = true end)
Step(3)
S.check(finished and additive.isDone, "the routine did not wait for the additive load")
S.check(SM.sceneCount == 2 and loaded[2] == "Level2:1", "additive: %d scenes, %s", SM.sceneCount, tostring(loaded[2]))
S.check(SM.SetActiveScene(SM.GetSceneByName("Level2")) and SM.GetActiveScene().name == "Level2", "SetActiveScene")
-- A single load made Level1 active (its predecessor is gone by then); the additive one did not.
S.check(#changes == 2 and changes[1] == "->Level1" and changes[2] == "Level1>Level2", "activeSceneChanged: %s",
        table.concat(changes, " "))
local hero = Engine.GameObject.Find("Hero")
S.check(SM.MoveGameObjectToScene(hero, SM.GetSceneByName("Level2")) and hero.scene.name == "Level2",
        "MoveGameObjectToScene")

local unload = SM.UnloadSceneAsync("Level2")
Step()
-- The first scene went when Level1 replaced it (a single load unloads the scenes it replaces).
S.check(unloaded[1] == "Untitled", "the replaced scene's unload: %s", tostring(unloaded[1]))
S.check(unload.isDone and unloaded[2] == "Level2" and SM.sceneCount == 1, "unload: %s", tostring(unloaded[2]))
S.check(SM.UnloadSceneAsync("Level1") == nil, "the last scene was unloaded")
SM.sceneLoaded("-", onLoaded)
SM.LoadScene("Level2")
Step()
S.check(#loaded == 2 and Engine.GameObject.Find("Hero") == nil, "a removed listener heard, or Single kept Level1")

-- Scenes by build index: registered scenes join the build list in the order they were registered.
local SU = S.class("Engine.SceneManagement.SceneUtility")
S.statics("SceneManager", SM, {"GetSceneByBuildIndex"})
S.staticReads("SceneManager", SM, {"sceneCountInBuildSettings"})
S.statics("SceneUtility", SU, {"GetScenePathByBuildIndex", "GetBuildIndexByScenePath"})
local i1, i2 = SU.GetBuildIndexByScenePath("Level1"), SU.GetBuildIndexByScenePath("Level2")
S.check(i1 >= 0 and i2 == i1 + 1 and SM.sceneCountInBuildSettings >= 2, "build indices %d %d of %d", i1, i2,
        SM.sceneCountInBuildSettings)
S.check(SU.GetBuildIndexByScenePath("Broken") == -1 and SU.GetScenePathByBuildIndex(i2) == "Level2", "the build list")
S.check(SM.GetActiveScene().buildIndex == i2 and SM.GetSceneByBuildIndex(i2) == SM.GetActiveScene(),
        "the loaded Level2 by its build index")
S.check(SM.GetSceneByBuildIndex(i1) == nil, "a scene that is not loaded found by its build index")
local byIndex = SM.LoadScene(i1)
S.check(byIndex ~= nil and byIndex.name == "Level1" and byIndex.buildIndex == i1 and Engine.GameObject.Find("Hero"),
        "LoadScene by build index")
local opByIndex = SM.LoadSceneAsync(i2, Mode.Additive)
Step(2)
S.check(opByIndex.isDone and SM.sceneCount == 2 and SM.GetSceneByBuildIndex(i2).name == "Level2" and
        SM.GetSceneByBuildIndex(i1).name == "Level1", "LoadSceneAsync by build index")
local outside = SM.sceneCountInBuildSettings
local badIndices = {
  {"LoadScene", function() return SM.LoadScene(outside) end},
  {"LoadScene(-1)", function() return SM.LoadScene(-1, Mode.Additive) end},
  {"LoadSceneAsync", function() return SM.LoadSceneAsync(outside) end},
  {"GetSceneByBuildIndex", function() return SM.GetSceneByBuildIndex(-1) end},
}
for _, c in ipairs(badIndices) do S.check(c[2]() == nil, "%s of a build index outside the list", c[1]) end
S.check(SU.GetScenePathByBuildIndex(outside) == "" and SM.sceneCount == 2, "a bad index changed the scenes")
SM.LoadScene("Level2")
Step()

-- Touches over several frames -----------------------------------------------------------------
local Input = S.class("Engine.Input")
local Phase = native.Engine.TouchPhase
S.statics("Input", Input, {"GetTouch", "GetKey", "GetKeyDown", "GetKeyUp", "GetMouseButton", "GetMouseButtonDown",
                           "GetMouseButtonUp", "InjectTouch", "InjectKey", "InjectText", "InjectMouseButton",
                           "InjectMousePosition"})
S.staticReads("Input", Input, {"touchCount", "touches", "anyKey", "anyKeyDown", "inputString", "mousePosition"})

local frames = {
  -- injected this frame, then what the frame shows for finger 0 (nil: no touch)
  {inject = {{0, Phase.Began, 10, 20}}, phase = Phase.Began, x = 10, dx = 0},
  {inject = {}, phase = Phase.Stationary, x = 10, dx = 0},
  {inject = {{0, Phase.Moved, 15, 22}}, phase = Phase.Moved, x = 15, dx = 5},
  {inject = {{0, Phase.Moved, 18, 22}, {1, Phase.Began, 300, 40}}, phase = Phase.Moved, x = 18, dx = 3, count = 2},
  {inject = {{0, Phase.Ended, 18, 22}, {1, Phase.Canceled, 300, 40}}, phase = Phase.Ended, x = 18, dx = 0, count = 2},
  {inject = {}, count = 0},
}
for i, f in ipairs(frames) do
  for _, t in ipairs(f.inject) do Input.InjectTouch(t[1], t[2], t[3], t[4]) end
  Step()
  local count = f.count or (f.phase and 1 or 0)
  S.check(Input.touchCount == count, "frame %d: %d touches, expected %d", i, Input.touchCount, count)
  if f.phase and Input.touchCount > 0 then
    local t = Input.GetTouch(0)
    S.reads("Touch", t, {"fingerId", "position", "deltaPosition", "phase", "tapCount"})
    S.check(t.fingerId == 0 and t.phase == f.phase and t.position.x == f.x and t.deltaPosition.x == f.dx,
            "frame %d: finger %d phase %d x %s dx %s", i, t.fingerId, t.phase, t.position.x, t.deltaPosition.x)
  end
end
S.check(not pcall(Input.GetTouch, 0), "GetTouch out of range did not fail")
-- A tap injected between two frames still shows its Began before its end.
Input.InjectTouch(2, Phase.Began, 5, 5)
Input.InjectTouch(2, Phase.Ended, 5, 5)
Step()
S.check(Input.touchCount == 1 and Input.GetTouch(0).phase == Phase.Began, "the tap's Began was lost")
Step()
S.check(Input.touchCount == 1 and Input.GetTouch(0).phase == Phase.Ended, "the tap's end was lost")
Step()

-- Touches as the runtime's array, their times and counted taps --------------------------------
local function touchOf(finger)
  for i = 0, Input.touchCount - 1 do
    local t = Input.GetTouch(i)
    if t.fingerId == finger then return t end
  end
end
local FRAME = 1 / 60
Input.InjectTouch(7, Phase.Began, 10, 10)
Input.InjectTouch(8, Phase.Began, 50, 10)
Step()
local ts = Input.touches
S.check(ts.Length == 2 and #ts == 2 and ts[0].fingerId == 7 and ts[1].fingerId == 8, "Input.touches as an array")
local fingers = {}
for i, t in pairs(ts) do fingers[#fingers + 1] = i .. ":" .. t.fingerId end
S.check(table.concat(fingers, " ") == "0:7 1:8", "pairs over Input.touches: %s", table.concat(fingers, " "))
S.check(not pcall(function() return ts[2] end), "Input.touches read past its end")
local times = {
  -- inject before the frame (nil: nothing), then the deltaTime finger 7 shows
  {nil, 1},       -- stationary: one frame since it began
  {nil, 2},
  {{Phase.Moved, 12, 10}, 3},  -- moved: three frames since it began
  {nil, 1},
  {{Phase.Ended, 12, 10}, 2},
}
S.check(touchOf(7).deltaTime == 0, "a touch that began has a deltaTime")
for i, f in ipairs(times) do
  if f[1] then Input.InjectTouch(7, f[1][1], f[1][2], f[1][3]) end
  Step()
  local dt = touchOf(7).deltaTime
  S.check(math.abs(dt - f[2] * FRAME) < 1e-4, "deltaTime frame %d: %s, expected %s", i, dt, f[2] * FRAME)
end
Input.InjectTouch(8, Phase.Ended, 50, 10)
Step(2)
S.check(Input.touchCount == 0 and Input.touches.Length == 0, "touches left: %d", Input.touchCount)

local function tap(finger, x, y, wait, moveTo)
  Step(wait)
  Input.InjectTouch(finger, Phase.Began, x, y)
  Step()
  local began = touchOf(finger).tapCount
  local ex, ey = x, y
  if moveTo then
    ex, ey = moveTo[1], moveTo[2]
    Input.InjectTouch(finger, Phase.Moved, ex, ey)
    Step()
  end
  Input.InjectTouch(finger, Phase.Ended, ex, ey)
  Step()
  return began, touchOf(finger).tapCount
end
local taps = {
  -- label, finger, x, y, frames waited before, where a drag moves to, the count expected
  {"a first tap", 5, 100, 100, 1, nil, 1},
  {"a second tap soon after, a little off", 5, 104, 98, 5, nil, 2},
  {"a third", 5, 100, 100, 5, nil, 3},
  {"a tap more than 0.5 s later", 5, 100, 100, 36, nil, 1},
  {"a tap soon but far away", 5, 200, 100, 2, nil, 1},
  {"another finger's tap there", 6, 200, 100, 2, nil, 1},
  {"a drag from there", 5, 200, 100, 2, {300, 100}, 2},
  {"a tap where the drag ended", 5, 300, 100, 2, nil, 1},
}
for _, c in ipairs(taps) do
  local began, ended = tap(c[2], c[3], c[4], c[5], c[6])
  S.check(began == c[7] and ended == c[7], "%s: tapCount %d (%d at its end), expected %d", c[1], began, ended, c[7])
end
Input.InjectTouch(9, Phase.Began, 0, 0, 4)
Step()
S.check(touchOf(9).tapCount == 4, "an injected tap count was not kept")
Input.InjectTouch(9, Phase.Canceled, 0, 0)
Step(2)

-- Named axes and buttons ----------------------------------------------------------------------
S.statics("Input", Input, {"GetAxis", "GetAxisRaw", "GetButton", "GetButtonDown", "GetButtonUp"})
local axisFrames = {
  -- keys pressed (+) and let go (-) before the frame, then Horizontal and Vertical as read and raw
  {{"+right"}, 0.05, 1, 0, 0},
  {{}, 0.10, 1, 0, 0},
  {{}, 0.15, 1, 0, 0},
  {{"-right", "+a"}, -0.05, -1, 0, 0},    -- turned around: snaps to 0 first
  {{}, -0.10, -1, 0, 0},
  {{"-a"}, -0.05, 0, 0, 0},               -- let go: back towards 0 by gravity
  {{}, 0, 0, 0, 0},
  {{"+d", "+left"}, 0, 0, 0, 0},         -- both ways at once
  {{"-d", "-left", "+w"}, 0, 0, 0.05, 1},
  {{"-w", "+down"}, 0, 0, -0.05, -1},
  {{"-down", "+s"}, 0, 0, -0.10, -1},
  {{"-s"}, 0, 0, -0.05, 0},
}
for i, f in ipairs(axisFrames) do
  for _, k in ipairs(f[1]) do Input.InjectKey(k:sub(2), k:sub(1, 1) == "+") end
  Step()
  local h, hr, v, vr = Input.GetAxis("Horizontal"), Input.GetAxisRaw("Horizontal"), Input.GetAxis("Vertical"),
                       Input.GetAxisRaw("Vertical")
  S.check(math.abs(h - f[2]) < 1e-4 and hr == f[3] and math.abs(v - f[4]) < 1e-4 and vr == f[5],
          "axes frame %d: Horizontal %s (raw %s), Vertical %s (raw %s)", i, h, hr, v, vr)
end
Step(3)
Input.InjectMousePosition(100, 100)
Step()
S.check(Input.GetAxis("Mouse X") == 0 and Input.GetAxis("Mouse Y") == 0, "the mouse's first position moved it")
Input.InjectMousePosition(130, 90)
Step()
S.check(math.abs(Input.GetAxis("Mouse X") - 3) < 1e-4 and math.abs(Input.GetAxisRaw("Mouse Y") + 1) < 1e-4,
        "Mouse X %s, Mouse Y %s", Input.GetAxis("Mouse X"), Input.GetAxis("Mouse Y"))
Step()
S.check(Input.GetAxis("Mouse X") == 0, "a still mouse moved")

local buttons = {
  -- button, the key that presses it (a key name, or a mouse button number)
  {"Fire1", "left ctrl"}, {"Fire1", 0}, {"Fire2", "left alt"}, {"Jump", "space"}, {"Submit", "return"},
  {"Submit", "enter"}, {"Cancel", "escape"},
}
local function press(key, down)
  if type(key) == "number" then Input.InjectMouseButton(key, down) else Input.InjectKey(key, down) end
end
for _, c in ipairs(buttons) do
  local name = c[1] .. " by " .. tostring(c[2])
  press(c[2], true)
  Step()
  S.check(Input.GetButtonDown(c[1]) and Input.GetButton(c[1]) and not Input.GetButtonUp(c[1]), "%s: down", name)
  Step()
  S.check(Input.GetButton(c[1]) and not Input.GetButtonDown(c[1]), "%s: held", name)
  press(c[2], false)
  Step()
  S.check(Input.GetButtonUp(c[1]) and not Input.GetButton(c[1]), "%s: up", name)
end
-- Up only once the last of its keys is let go.
Input.InjectKey("space", true)
Input.InjectKey("return", true)
Step()
Input.InjectKey("space", false)
Step()
S.check(not Input.GetButtonUp("Submit") and Input.GetButton("Submit") and Input.GetButtonUp("Jump"), "Submit held")
Input.InjectKey("return", false)
Step()
S.check(Input.GetButtonUp("Submit"), "Submit let go")
local unknown = {
  {function() return Input.GetAxis("Sideways") end, "Input Axis Sideways is not setup."},
  {function() return Input.GetAxisRaw("") end, "Input Axis  is not setup."},
  {function() return Input.GetButtonDown("Fire9") end, "Input Button Fire9 is not setup."},
}
for _, c in ipairs(unknown) do
  local ok, message = pcall(c[1])
  S.check(not ok and tostring(message):find(c[2], 1, true), "an unknown axis: %s", tostring(message))
end

-- Keys, text and the mouse ----------------------------------------------------------------------
local Key = native.Engine.KeyCode
S.check(Key.Space == 32 and Key.A == 97 and Key.UpArrow == 273 and Key.Mouse0 == 323, "KeyCode numbers")
Input.InjectKey(Key.Space, true)
Input.InjectText("ab")
Step()
S.check(Input.GetKeyDown(Key.Space) and Input.GetKey("space") and Input.anyKey and Input.anyKeyDown, "Space down")
S.check(Input.inputString == "ab", "inputString %q", Input.inputString)
Step()
S.check(Input.GetKey(Key.Space) and not Input.GetKeyDown(Key.Space) and not Input.anyKeyDown and Input.inputString == "",
        "Space held")
Input.InjectKey("Space", false)
Step()
S.check(Input.GetKeyUp(Key.Space) and not Input.GetKey(Key.Space) and not Input.anyKey, "Space up")
S.check(not pcall(Input.GetKey, "no such key"), "an unknown key name did not fail")
Input.InjectMousePosition(40, 50)
Input.InjectMouseButton(0, true)
Step()
S.check(Input.GetMouseButtonDown(0) and Input.GetKey(Key.Mouse0) and Input.anyKey, "mouse button as a key")
S.check(Input.mousePosition.x == 40 and Input.mousePosition.y == 50, "mousePosition")
Input.InjectMouseButton(0, false)
Step()

-- System information ----------------------------------------------------------------------------
local Info = S.class("Engine.SystemInfo")
S.staticReads("SystemInfo", Info, {"deviceModel", "deviceName", "operatingSystem", "processorType", "processorCount",
                                   "systemMemorySize", "graphicsDeviceName", "deviceUniqueIdentifier"})
S.check(Info.processorCount >= 1 and Info.systemMemorySize > 0, "processor count or memory")
S.check(Info.deviceUniqueIdentifier:match("^%x+$") and #Info.deviceUniqueIdentifier == 32, "device id %s",
        Info.deviceUniqueIdentifier)
S.check(Info.deviceUniqueIdentifier == Info.deviceUniqueIdentifier, "the device id is not stable")
S.check(Engine.Application.systemLanguage == native.Engine.SystemLanguage.English, "systemLanguage")

-- Resources ---------------------------------------------------------------------------------------
local R = S.class("Engine.Resources")
S.statics("Resources", R, {"Load", "LoadAsync", "LoadAll", "UnloadUnusedAssets", "UnloadAsset"})
local hello = R.Load("Texts/hello")
S.check(hello ~= nil and hello.text == "hello" and hello.name == "hello", "Resources.Load of a text")
S.check(R.Load("Texts/hello", Engine.TextAsset) == hello, "a second load is not the same asset")
S.check(R.Load("Texts/missing") == nil and R.Load("../outside") == nil, "a missing or escaping name loaded")
S.check(R.Load("Texts/hello", "GameObject") == nil, "a text loaded as a template")
local all = R.LoadAll("Texts", Engine.TextAsset)
S.check(#all == 3, "LoadAll: %d texts", #all)
local request = R.LoadAsync("Prefabs/Coin", "GameObject")
S.check(not request.isDone and request.asset == nil, "the request was done before a frame")
Step()
S.check(request.isDone and request.asset ~= nil, "LoadAsync did not load the template")
local coin = Engine.GameObject.Instantiate(request.asset)
S.check(coin ~= nil and coin.name:find("Coin") ~= nil, "the template does not instantiate")
local unloadOp = R.UnloadUnusedAssets()
Step()
S.check(unloadOp.isDone, "UnloadUnusedAssets is not done")

S.done()
