-- The value types, transforms and cameras as a game's script uses them: every value type
-- computed with against hand-computed results, objects moved, turned and parented, and a camera
-- converting between screen, viewport and world. Run by gameshell exec (ScriptSurfaceTest).
local S = require("surface")
local E = native.Engine
local V2, V3, V4, Q, C = E.Vector2, E.Vector3, E.Vector4, E.Quaternion, E.Color
local Mathf = E.Mathf

local function near(a, b, tol)
  tol = tol or 1e-4
  if type(a) == "number" then return math.abs(a - b) <= tol end
  return (a - b).magnitude <= tol
end
local function check(cond, what, ...) S.check(cond, what, ...) end

-- Vectors: construction, components, operators, tostring, members and constants.
local a, b = V3(1, 2, 3), V3.new(4, 5, 6)
check(a + b * 2 == V3(9, 12, 15), "a + b * 2 = %s", tostring(a + b * 2))
check(2 * a - b == V3(-2, -1, 0) and -a == V3(-1, -2, -3) and a / 2 == V3(0.5, 1, 1.5), "vector operators")
check(a.x == 1 and a.y == 2 and a.z == 3 and a[3] == 3, "vector components")
check(tostring(a) == "(1.00, 2.00, 3.00)", "tostring %s", tostring(a))
check(V3.Dot(a, b) == 32 and V3.Cross(a, b) == V3(-3, 6, -3), "Dot and Cross")
check(V3(3, 4, 0).magnitude == 5 and V3(3, 4, 0).sqrMagnitude == 25 and V3(3, 4, 0).normalized == V3(0.6, 0.8, 0),
      "magnitude and normalized")
check(near(V3.Angle(V3.right, V3.up), 90) and near(V3.Distance(V3.zero, V3(0, 3, 4)), 5), "Angle and Distance")
check(V3.Lerp(V3.zero, V3(10, 0, 0), 2) == V3(10, 0, 0) and V3.LerpUnclamped(V3.zero, V3(10, 0, 0), 2) == V3(20, 0, 0),
      "Lerp clamps, LerpUnclamped does not")
check(V3.MoveTowards(V3.zero, V3(10, 0, 0), 3) == V3(3, 0, 0), "MoveTowards")
check(V3.Project(V3(1, 1, 0), V3.right) == V3.right and V3.Reflect(V3(1, -1, 0), V3.up) == V3(1, 1, 0), "Project, Reflect")
check(V3.Scale(a, b) == V3(4, 10, 18) and V3.Min(a, V3(0, 5, 2)) == V3(0, 2, 2) and V3.Max(a, V3(0, 5, 2)) == V3(1, 5, 3),
      "Scale, Min, Max")
check(V3.ClampMagnitude(V3(0, 10, 0), 2) == V3(0, 2, 0), "ClampMagnitude")
check(V3.forward == V3(0, 0, 1) and V3.back == -V3.forward and V3.left == V3(-1, 0, 0) and V3.down == V3(0, -1, 0)
      and V3.one == V3(1, 1, 1), "Vector3 constants")
local v = V3(0, 3, 4)
v:Normalize()
v.x = 7
check(v == V3(7, 0.6, 0.8), "Normalize and writing a component: %s", tostring(v))
local zero = V3.zero
zero.x = 5
check(V3.zero == V3(0, 0, 0), "a constant is a fresh value every time")
local value, velocity = V3.SmoothDamp(V3.zero, V3(10, 0, 0), V3.zero, 0.3, math.huge, 0.1)
check(value.x > 0 and value.x < 10 and velocity.x > 0, "Vector3.SmoothDamp answers the value and the velocity")
check(V2(1, 2) + V2(1, 1) == V2(2, 3) and V2.Dot(V2.right, V2.up) == 0 and near(V2.Angle(V2.right, V2(1, 1)), 45),
      "Vector2")
check(V4(1, 2, 3, 4) * 2 == V4(2, 4, 6, 8) and V4.Dot(V4.one, V4(1, 2, 3, 4)) == 10 and V4(1, 0, 0, 0).w == 0, "Vector4")
-- A table still converts where a vector is taken; a Vector2 is a Vector3 with z = 0.
check(V3.Dot({1, 2, 3}, {x = 1, y = 1, z = 1}) == 6 and V3.Distance(V2(3, 4), V3.zero) == 5, "tables and Vector2 convert")
check(not pcall(function() return a + 1 end), "adding a number to a vector is an error")
check(native.typeof(a) == native.typeof(V3) and native.typeof(a).FullName == "Engine.Vector3", "typeof a value")

-- Quaternions: Euler order z, x, y; eulerAngles in 0..360; rotating vectors and composing.
local yaw = Q.Euler(0, 90, 0)
check(near(yaw * V3.forward, V3.right) and near(yaw * V3.right, V3(0, 0, -1)), "Euler(0, 90, 0) turns forward to right")
check(near(Q.Euler(-10, 0, 370).eulerAngles, V3(350, 0, 10), 1e-3), "eulerAngles %s", tostring(Q.Euler(-10, 0, 370).eulerAngles))
check(near(Q.Euler(90, 0, 90) * V3.right, V3.forward), "z turns before x")
check(Q.AngleAxis(90, V3.up) == yaw and Q.LookRotation(V3.right) == yaw and Q.FromToRotation(V3.forward, V3.right) == yaw,
      "AngleAxis, LookRotation, FromToRotation")
check(Q.Inverse(yaw) * yaw == Q.identity and near(Q.Angle(Q.identity, yaw), 90, 1e-3), "Inverse, Angle")
check(Q.Slerp(Q.identity, yaw, 0.5) == Q.Euler(0, 45, 0) and Q.Lerp(Q.identity, yaw, 0.5) == Q.Euler(0, 45, 0), "Slerp, Lerp")
check(Q.RotateTowards(Q.identity, yaw, 30) == Q.Euler(0, 30, 0), "RotateTowards")
local angle, axis = Q.AngleAxis(60, V3.forward):ToAngleAxis()
check(near(angle, 60, 1e-3) and near(axis, V3.forward), "ToAngleAxis")

-- Colours and their 32-bit form.
check(C.Lerp(C.red, C.blue, 0.5) == C(0.5, 0, 0.5, 1) and C.white * 0.5 == C(0.5, 0.5, 0.5, 0.5), "Color arithmetic")
check(tostring(C.red) == "RGBA(1.000, 0.000, 0.000, 1.000)" and C.clear.a == 0 and C(1, 1, 1).a == 1, "Color texts and alpha")
local h, s, val = C.RGBToHSV(C(0, 1, 0))
check(near(h, 1 / 3) and s == 1 and val == 1 and near(C.HSVToRGB(2 / 3, 1, 1).b, 1), "HSV conversion")
local c32 = E.Color32(255, 128, 0, 255)
check(c32.g == 128 and E.Color32.Lerp(E.Color32(0, 0, 0, 0), E.Color32(200, 100, 50, 255), 0.5) == E.Color32(100, 50, 25, 127),
      "Color32")
check(C.Lerp(c32, c32, 0) == C(1, 128 / 255, 0, 1), "a Color32 converts where a Color is taken")

-- Rectangles, bounds, planes, rays, hits, offsets and layer masks.
local r = E.Rect(0, 0, 10, 5)
check(r:Contains(V2(0, 0)) and not r:Contains(V2(10, 1)) and r.center == V2(5, 2.5) and r.xMax == 10, "Rect")
r.xMin = 2
check(r.width == 8 and r.xMax == 10 and E.Rect.MinMaxRect(1, 2, 4, 6) == E.Rect(1, 2, 3, 4), "Rect.xMin keeps xMax")
local bounds = E.Bounds(V3.zero, V3(2, 2, 2))
bounds:Encapsulate(V3(3, 0, 0))
check(bounds.center == V3(1, 0, 0) and bounds.size == V3(4, 2, 2) and bounds:Contains(V3(3, 1, 1)), "Bounds.Encapsulate")
check(bounds:Intersects(E.Bounds(V3(4, 0, 0), V3(2, 2, 2))) and bounds:ClosestPoint(V3(10, 0, 0)) == V3(3, 0, 0),
      "Bounds.Intersects, ClosestPoint")
local ray = E.Ray(V3(0, 5, 0), V3(0, -2, 0))
check(ray.direction == V3.down and ray:GetPoint(2) == V3(0, 3, 0), "Ray normalises its direction")
local plane = E.Plane(V3.up, V3(0, 1, 0))
local hit, enter = plane:Raycast(ray)
check(hit and near(enter, 4) and plane:GetDistanceToPoint(V3(0, 3, 0)) == 2 and plane:GetSide(V3(0, 3, 0))
      and not plane:GetSide(V3.zero), "Plane")
check(E.Ray2D(V2.zero, V2(3, 4)):GetPoint(5) == V2(3, 4), "Ray2D")
local rh = E.RaycastHit()
rh.point, rh.distance = V3(1, 2, 3), 4
check(rh.point == V3(1, 2, 3) and rh.distance == 4, "RaycastHit")
local offset = E.RectOffset(1, 2, 3, 4)
check(offset.horizontal == 3 and offset.vertical == 7 and offset:Add(E.Rect(10, 10, 10, 10)) == E.Rect(9, 6, 13, 17), "RectOffset")
check(E.LayerMask.NameToLayer("UI") == 5 and E.LayerMask.GetMask("Default", "UI") == 33
      and E.LayerMask.LayerToName(4) == "Water", "LayerMask")

-- Mathf.
check(Mathf.Clamp(7, 0, 5) == 5 and math.type(Mathf.Clamp(7, 0, 5)) == "integer" and Mathf.Clamp01(1.5) == 1, "Clamp")
check(Mathf.Lerp(2, 4, 0.25) == 2.5 and Mathf.InverseLerp(10, 20, 15) == 0.5 and Mathf.SmoothStep(0, 1, 0.5) == 0.5, "Lerp")
check(Mathf.PingPong(3, 2) == 1 and Mathf.Repeat(-1, 3) == 2 and Mathf.DeltaAngle(350, 10) == 20, "PingPong, Repeat, DeltaAngle")
check(Mathf.Approximately(1, 1 + 1e-7) and not Mathf.Approximately(1, 1.001) and Mathf.MoveTowards(0, 10, 3) == 3,
      "Approximately, MoveTowards")
local noise = Mathf.PerlinNoise(0.3, 0.7)
check(noise >= 0 and noise <= 1 and noise == Mathf.PerlinNoise(0.3, 0.7), "PerlinNoise")
local damped, speed = Mathf.SmoothDamp(0, 10, 0, 0.3, math.huge, 0.1)
check(damped > 0 and damped < 10 and speed > 0, "Mathf.SmoothDamp")
check(near(Mathf.PI, math.pi) and near(Mathf.Deg2Rad * 180, Mathf.PI) and Mathf.Infinity == math.huge, "Mathf constants")

-- Transforms: a child of a parent turned 90 degrees sits at the turned offset.
local parent = E.GameObject("Parent")
local child = E.GameObject("Child")
local pt, ct = parent.transform, child.transform
ct:SetParent(pt, false)
ct.localPosition = V3(1, 0, 0)
pt.localEulerAngles = {0, 90, 0}
check(near(ct.position, V3(0, 0, -1)) and near(ct.forward, V3.right), "world position %s", tostring(ct.position))
pt.position = V3(10, 0, 0)
pt.localScale = V3(2, 2, 2)
check(near(ct.position, V3(10, 0, -2)) and near(ct.lossyScale, V3(2, 2, 2)), "parent moved and scaled: %s", tostring(ct.position))
check(near(ct:TransformPoint(V3(1, 0, 0)), V3(10, 0, -4)) and near(ct:InverseTransformPoint(V3(10, 0, -4)), V3(1, 0, 0)),
      "TransformPoint and back")
check(near(ct:TransformDirection(V3.forward), V3.right) and near(ct:InverseTransformDirection(V3.right), V3.forward),
      "directions turn, not scale")
check(ct:IsChildOf(pt) and ct:IsChildOf(ct) and not pt:IsChildOf(ct) and ct.root == pt, "IsChildOf, root")
-- Re-parenting keeps the world placement unless asked not to.
ct:SetParent(nil)
check(near(ct.position, V3(10, 0, -2)) and near(ct.localScale, V3(2, 2, 2)) and near(ct.eulerAngles, V3(0, 90, 0), 1e-3),
      "SetParent(nil) keeps the world placement")
ct:SetParent(pt, false)
check(near(ct.localPosition, V3(10, 0, -2)), "SetParent(p, false) keeps the local placement")
pt:DetachChildren()
check(pt.childCount == 0 and ct.parent == nil, "DetachChildren")
ct.localScale = V3.one
ct.position, ct.rotation = V3.zero, Q.identity
ct:Translate(V3.forward)
ct:Rotate(0, 90, 0)
ct:Translate(V3.forward)
check(near(ct.position, V3(1, 0, 1)), "Translate follows the object's own axes: %s", tostring(ct.position))
ct:Translate(V3(0, 0, 1), E.Space.World)
check(near(ct.position, V3(1, 0, 2)), "Translate in world space")
ct:Rotate(V3.up, 90)
check(near(ct.eulerAngles, V3(0, 180, 0), 1e-3), "Rotate about an axis: %s", tostring(ct.eulerAngles))
ct:RotateAround(V3.zero, V3.up, 90)
check(near(ct.position, V3(2, 0, -1)) and near(ct.eulerAngles, V3(0, 270, 0), 1e-3), "RotateAround: %s", tostring(ct.position))
ct:LookAt(V3(2, 0, 10))
check(near(ct.forward, V3.forward), "LookAt a point")
ct:LookAt(pt)
check(near(ct.forward, (pt.position - ct.position).normalized), "LookAt a transform")
ct.forward = V3.up
check(near(ct.forward, V3.up), "writing forward")
ct:SetPositionAndRotation(V3(1, 2, 3), yaw)
check(near(ct.position, V3(1, 2, 3)) and near(ct.forward, V3.right), "SetPositionAndRotation")

-- Objects by constructor, tag, layer and type.
local tagged = E.GameObject("Tagged", "Camera")
tagged.tag = "Player"
tagged.layer = 5
check(E.GameObject.FindWithTag("Player") == tagged and #E.GameObject.FindGameObjectsWithTag("Player") == 1
      and tagged:CompareTag("Player") and not child:CompareTag("Player") and child.tag == "Untagged", "tags")
local cam = tagged:GetComponent("Camera")
check(tagged:GetComponent(E.Camera) == cam and tagged:GetComponent(native.typeof(cam)) == cam, "GetComponent by type")
check(cam ~= nil and E.Object.FindObjectOfType(E.Camera) == cam and #E.Object.FindObjectsOfType("Camera") == 1
      and E.GameObject.FindObjectOfType("Camera") == cam, "FindObjectOfType")
check(#tagged:GetComponents("Component") == 2 and pt.gameObject:GetComponentInChildren("Transform") == pt
      and tagged:GetComponentInParent("Camera") == cam and #pt.gameObject:GetComponentsInChildren("Transform") == 1,
      "component lookups")

-- Cameras.
check(E.Camera.main == cam and #E.Camera.allCameras == 1 and cam.fieldOfView == 60 and cam.cullingMask == -1, "Camera.main")
cam.transform.position = V3(0, 0, -10)
cam.orthographic, cam.orthographicSize = true, 5
local w, hgt = E.Screen.width, E.Screen.height
check(near(cam:WorldToScreenPoint(V3.zero), V3(w / 2, hgt / 2, 10)), "WorldToScreenPoint %s", tostring(cam:WorldToScreenPoint(V3.zero)))
check(near(cam:ScreenToWorldPoint(V3(w / 2, hgt, 10)), V3(0, 5, 0)), "ScreenToWorldPoint")
check(near(cam:ViewportToWorldPoint(V3(1, 0.5, 10)), V3(5 * w / hgt, 0, 0)), "ViewportToWorldPoint")
local camRay = cam:ScreenPointToRay(V3(w / 2, hgt / 2, 0))
check(near(camRay.direction, V3.forward) and near(camRay.origin, V3(0, 0, -10 + cam.nearClipPlane)), "ScreenPointToRay")
cam.transform.rotation = Q.Euler(0, 90, 0)
check(near(cam:WorldToScreenPoint(V3(0, 0, -10) + V3.right * 3), V3(w / 2, hgt / 2, 3)), "a turned camera looks along its forward")
cam.cullingMask = E.LayerMask.GetMask("UI")
cam.backgroundColor, cam.clearFlags, cam.depth = C.black, E.CameraClearFlags.SolidColor, 2
check(cam.cullingMask == 32 and cam.backgroundColor == C.black and cam.clearFlags == 2 and cam.depth == 2, "camera fields")

E.Input.InjectMousePosition(V2(12, 34))
E.Engine.Step(1 / 60)
check(E.Input.mousePosition == V3(12, 34, 0), "mousePosition %s", tostring(E.Input.mousePosition))

S.done()
