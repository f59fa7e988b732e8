-- Checks that a registered class offers its members with the kind scripts rely on:
-- instance operations on objects, statics on the class table, and properties that read,
-- write or both. Every problem is collected; `done()` raises them all at once.
local S = {}
local problems = {}

local function problem(fmt, ...)
  problems[#problems + 1] = string.format(fmt, ...)
end

local function get(t, key)
  local ok, v = pcall(function() return t[key] end)
  return ok, v
end

local function set(t, key, value)
  return pcall(function() t[key] = value end)
end

-- The class table under `native` for a dotted full name, or nil (reported).
function S.class(fullName)
  local t = native
  for part in fullName:gmatch("[^.]+") do
    local ok, v = get(t, part)
    if not ok or type(v) ~= "table" then
      problem("%s: not registered", fullName)
      return nil
    end
    t = v
  end
  return t
end

function S.methods(label, obj, names)
  if obj == nil then return problem("%s: no object to check", label) end
  for _, name in ipairs(names) do
    local ok, v = get(obj, name)
    if not ok or type(v) ~= "function" then problem("%s:%s is not an operation", label, name) end
  end
end

function S.statics(label, cls, names)
  if cls == nil then return end
  for _, name in ipairs(names) do
    if type(rawget(cls, name)) ~= "function" then problem("%s.%s is not a static operation", label, name) end
  end
end

-- Instance properties. A read-only one refuses writes as read-only (an unknown member would
-- refuse them as unknown); a read/write one takes back the value it read.
function S.reads(label, obj, names)
  if obj == nil then return problem("%s: no object to check", label) end
  for _, name in ipairs(names) do
    local ok, v = get(obj, name)
    if not ok then
      problem("%s.%s does not read: %s", label, name, tostring(v))
    elseif type(v) == "function" then
      problem("%s.%s is an operation, not a property", label, name)
    else
      local wrote, err = set(obj, name, v)
      if wrote or not tostring(err):find("read-only", 1, true) then
        problem("%s.%s is not a read-only property (%s)", label, name, wrote and "write accepted" or tostring(err))
      end
    end
  end
end

function S.readwrites(label, obj, names)
  if obj == nil then return problem("%s: no object to check", label) end
  for _, name in ipairs(names) do
    local ok, v = get(obj, name)
    if not ok then
      problem("%s.%s does not read: %s", label, name, tostring(v))
    else
      local wrote, err = set(obj, name, v)
      if not wrote then problem("%s.%s does not write: %s", label, name, tostring(err)) end
    end
  end
end

-- Write-only properties: reading fails as write-only, writing `value` works.
function S.writes(label, obj, names, value)
  if obj == nil then return problem("%s: no object to check", label) end
  for _, name in ipairs(names) do
    local ok, err = get(obj, name)
    if ok or not tostring(err):find("write-only", 1, true) then
      problem("%s.%s is not write-only", label, name)
    end
    local wrote, werr = set(obj, name, value)
    if not wrote then problem("%s.%s does not write: %s", label, name, tostring(werr)) end
  end
end

-- Static properties live behind the class table's metatable: a value that lands in the table
-- itself means the class has no such property.
local function staticProperty(label, cls, name, writable)
  if rawget(cls, name) ~= nil then return problem("%s.%s is a plain field, not a property", label, name) end
  local ok, v = get(cls, name)
  if not ok then return problem("%s.%s does not read: %s", label, name, tostring(v)) end
  if v == nil then return problem("%s.%s reads nil (missing?)", label, name) end
  local wrote, err = set(cls, name, v)
  if writable then
    if not wrote then problem("%s.%s does not write: %s", label, name, tostring(err)) end
  elseif wrote then
    problem("%s.%s accepted a write", label, name)
  end
  if rawget(cls, name) ~= nil then
    rawset(cls, name, nil)
    problem("%s.%s is not a static property", label, name)
  end
end

function S.staticReads(label, cls, names)
  if cls == nil then return end
  for _, name in ipairs(names) do staticProperty(label, cls, name, false) end
end

function S.staticReadwrites(label, cls, names)
  if cls == nil then return end
  for _, name in ipairs(names) do staticProperty(label, cls, name, true) end
end

function S.check(cond, fmt, ...)
  if not cond then problem(fmt, ...) end
end

-- A scene object carrying a new component of the engine type `typeName`.
function S.component(typeName)
  local go = native.Engine.GameObject.Create("surface_" .. typeName)
  local c = go:AddComponent(typeName)
  if c == nil then problem("%s: cannot be added as a component", typeName) end
  return c, go
end

function S.done()
  if #problems > 0 then error(#problems .. " problem(s):\n  " .. table.concat(problems, "\n  "), 0) end
end

return S
