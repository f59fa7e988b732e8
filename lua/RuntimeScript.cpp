// The Lua half of the runtime facilities (see lua/RuntimeRegistration.cpp): containers, object
// creation by type, reflective member access and the collector, written in Lua because they
// hold Lua values and a script's own loops over them stay in Lua.
#include "lua/RuntimeScript.h"

// Supplies the Lua chunk that RunRuntimeScript loads and calls with three tables: native, the C++
// helpers and the table of type methods. The chunk returns nothing; it works by filling native and
// typeMethods with functions that share its locals. The literal has static storage, so the pointer
// stays valid and the caller must not free it. Class and enum registration has to come first,
// because the chunk reads native.System.Reflection.BindingFlags while it runs. A second run in one
// environment would create a new state table, in which its functions would not find the containers
// made by the first.
const char* RuntimeScriptSource() {
    // A container handed to a script is an empty table, and its contents sit in state under that
    // table as key. It has to stay empty: Lua calls __index and __newindex just for absent keys,
    // so an element stored in the table itself would later be overwritten without a type check.
    // The keys of state are weak, so a container's contents go when the script drops it. Stored
    // nils are replaced by NIL, since a real nil would leave a hole that breaks table.insert and
    // table.remove, and would make a dictionary entry look absent. Values are wrapped on the way
    // in and unwrapped on the way out.
    return R"lua(
-- The runtime's containers, the enumerator bridge, object creation by type, reflective member
-- access, the collector. Run once per environment with (native, helpers, typeMethods).
local native, H, typeMethods = ...
local NIL = setmetatable({}, {__tostring = function() return "nil" end})
local state = setmetatable({}, {__mode = "k"})
local mtype, floor, ceil = math.type, math.floor, math.ceil

local function wrap(v) if v == nil then return NIL end return v end
local function unwrap(v) if v == NIL then return nil end return v end

local function typeName(t)
  if t == nil then return "System.Object" end
  if type(t) == "string" then return t end
  if type(t) == "table" and rawget(t, "__container") then return t.FullName end
  local ok, ty = pcall(native.typeof, t)
  if ok and ty then return ty.FullName end
  error("a type expected, got " .. type(t), 3)
end

local INTEGERS = {
  ["System.SByte"] = {-128, 127}, ["System.Byte"] = {0, 255}, ["System.Int16"] = {-32768, 32767},
  ["System.UInt16"] = {0, 65535}, ["System.Int32"] = {-2147483648, 2147483647},
  ["System.UInt32"] = {0, 4294967295}, ["System.Int64"] = {math.mininteger, math.maxinteger},
  ["System.UInt64"] = {0, math.maxinteger}, ["System.Char"] = {0, 1114111},
}
local DEFAULTS = {["System.Boolean"] = false, ["System.Single"] = 0.0, ["System.Double"] = 0.0}
for name in pairs(INTEGERS) do DEFAULTS[name] = 0 end

-- A function that converts a value to the element type or raises.
local function checker(name)
  local range = INTEGERS[name]
  if range then
    return function(v, level)
      if mtype(v) == nil then error(name .. " expected, got " .. type(v), level or 3) end
      local i = mtype(v) == "integer" and v or math.tointeger(v >= 0 and floor(v) or ceil(v))
      if i == nil or i < range[1] or i > range[2] then error("value out of range for " .. name, level or 3) end
      return i
    end
  end
  if name == "System.Single" or name == "System.Double" then
    return function(v, level)
      if mtype(v) == nil then error(name .. " expected, got " .. type(v), level or 3) end
      return v + 0.0
    end
  end
  if name == "System.Boolean" then
    return function(v, level)
      if type(v) ~= "boolean" then error(name .. " expected, got " .. type(v), level or 3) end
      return v
    end
  end
  if name == "System.String" then
    return function(v, level)
      if v ~= nil and type(v) ~= "string" then error(name .. " expected, got " .. type(v), level or 3) end
      return v
    end
  end
  if name == "System.Object" or name == "" then return function(v) return v end end
  return function(v, level)
    if v ~= nil and not H.IsInstance(v, name) then error(name .. " expected, got " .. tostring(v), level or 3) end
    return v
  end
end

-- The values of anything enumerable, in order: a container, an enumerator (MoveNext/Current),
-- or a Lua sequence.
local function valuesOf(src)
  local out = {}
  local s = state[src]
  if s and s.items then
    for i = 1, s.n do out[i] = s.items[i] end
    return out, s.n
  end
  if s and s.keys then
    for i = 1, #s.keys do out[i] = {Key = unwrap(s.keys[i]), Value = unwrap(s.values[s.keys[i]])} end
    return out, #s.keys
  end
  local n = 0
  if type(src) == "table" and type(src.MoveNext) == "function" then
    while src:MoveNext() do n = n + 1; out[n] = wrap(src.Current) end
    return out, n
  end
  if type(src) ~= "table" then error("an enumerable expected, got " .. type(src), 3) end
  for i = 1, #src do out[i] = wrap(src[i]) end
  return out, #src
end

local function enumerator(items, count, pair)
  local i = 0
  local e = {}
  function e:MoveNext()
    if i >= count() then return false end
    i = i + 1
    e.Current = pair(i)
    return true
  end
  function e:Reset() i = 0; e.Current = nil end
  function e:Dispose() end
  return e
end

---------------------------------------------------------------------------------------------
-- Lists and arrays: 0-based indexers, as the runtime's collections have.
local ListMethods, ArrayMethods, DictMethods = {}, {}, {}

local function outOfRange(i)
  error("Index was out of range. Must be non-negative and less than the size of the collection. (" ..
        tostring(i) .. ")", 3)
end

local function indexOf(s, v)
  for i = 1, s.n do if unwrap(s.items[i]) == v then return i - 1 end end
  return -1
end

local function seqIndex(self, k)
  local s = state[self]
  if mtype(k) then
    local i = math.tointeger(k)
    if i == nil or i < 0 or i >= s.n then outOfRange(k) end
    return unwrap(s.items[i + 1])
  end
  if k == "Count" or k == "Length" then return s.n end
  if k == "Capacity" then return math.max(s.n, s.capacity or 0) end
  return s.methods[k]
end

local function seqNewIndex(self, k, v)
  local s = state[self]
  local i = math.tointeger(k)
  if i == nil then error("cannot set member '" .. tostring(k) .. "' of " .. s.name, 2) end
  if i < 0 or i >= s.n then outOfRange(k) end
  s.items[i + 1] = wrap(s.check(v))
end

local function seqPairs(self)
  local s = state[self]
  return function(_, i)
    i = i + 1
    if i >= s.n then return nil end
    return i, unwrap(s.items[i + 1])
  end, self, -1
end

local ListMeta = {__index = seqIndex, __newindex = seqNewIndex, __pairs = seqPairs,
                  __len = function(self) return state[self].n end,
                  __tostring = function(self) return state[self].name end, __name = "List"}
local ArrayMeta = {__index = seqIndex, __newindex = seqNewIndex, __pairs = seqPairs,
                   __len = function(self) return state[self].n end,
                   __tostring = function(self) return state[self].name end, __name = "Array"}

local function newList(elem, src)
  local self = setmetatable({}, ListMeta)
  local s = {items = {}, n = 0, check = checker(elem), elem = elem, methods = ListMethods,
             name = "List<" .. elem .. ">"}
  state[self] = s
  if mtype(src) then s.capacity = src elseif src ~= nil then self:AddRange(src) end
  return self
end

local function newArray(elem, length)
  length = math.tointeger(length)
  if length == nil or length < 0 then error("Array length must be a non-negative integer", 3) end
  local self = setmetatable({}, ArrayMeta)
  local d = wrap(DEFAULTS[elem])
  local items = {}
  for i = 1, length do items[i] = d end
  state[self] = {items = items, n = length, check = checker(elem), elem = elem, methods = ArrayMethods,
                 name = elem .. "[]"}
  return self
end

function ListMethods:Add(v)
  local s = state[self]
  s.n = s.n + 1
  s.items[s.n] = wrap(s.check(v))
end
function ListMethods:AddRange(src)
  local values, n = valuesOf(src)
  for i = 1, n do self:Add(unwrap(values[i])) end
end
function ListMethods:Insert(index, v)
  local s = state[self]
  index = math.tointeger(index)
  if index == nil or index < 0 or index > s.n then outOfRange(index) end
  table.insert(s.items, index + 1, wrap(s.check(v)))
  s.n = s.n + 1
end
function ListMethods:RemoveAt(index)
  local s = state[self]
  index = math.tointeger(index)
  if index == nil or index < 0 or index >= s.n then outOfRange(index) end
  table.remove(s.items, index + 1)
  s.n = s.n - 1
end
function ListMethods:Remove(v)
  local i = indexOf(state[self], v)
  if i < 0 then return false end
  self:RemoveAt(i)
  return true
end
function ListMethods:RemoveAll(pred)
  local s, kept, removed = state[self], {}, 0
  for i = 1, s.n do
    if pred(unwrap(s.items[i])) then removed = removed + 1 else kept[#kept + 1] = s.items[i] end
  end
  s.items, s.n = kept, #kept
  return removed
end
function ListMethods:Clear() local s = state[self]; s.items, s.n = {}, 0 end
function ListMethods:Contains(v) return indexOf(state[self], v) >= 0 end
function ListMethods:IndexOf(v) return indexOf(state[self], v) end
function ListMethods:get_Item(i) return seqIndex(self, i) end
function ListMethods:set_Item(i, v) seqNewIndex(self, i, v) end
function ListMethods:Find(pred)
  local s = state[self]
  for i = 1, s.n do local v = unwrap(s.items[i]); if pred(v) then return v end end
  return DEFAULTS[s.elem]
end
function ListMethods:FindIndex(pred)
  local s = state[self]
  for i = 1, s.n do if pred(unwrap(s.items[i])) then return i - 1 end end
  return -1
end
function ListMethods:Exists(pred) return self:FindIndex(pred) >= 0 end
function ListMethods:ForEach(fn) local s = state[self]; for i = 1, s.n do fn(unwrap(s.items[i])) end end
function ListMethods:Reverse()
  local s, out = state[self], {}
  for i = 1, s.n do out[i] = s.items[s.n - i + 1] end
  s.items = out
end
function ListMethods:Sort(cmp)
  local s = state[self]
  local less = cmp and function(a, b) return cmp(unwrap(a), unwrap(b)) < 0 end
                   or function(a, b) return unwrap(a) < unwrap(b) end
  table.sort(s.items, less)
end
function ListMethods:ToArray()
  local s = state[self]
  local a = newArray(s.elem, s.n)
  for i = 1, s.n do state[a].items[i] = s.items[i] end
  return a
end
function ListMethods:ToTable()
  local s, out = state[self], {}
  for i = 1, s.n do out[i] = unwrap(s.items[i]) end
  return out
end
function ListMethods:GetEnumerator()
  local s = state[self]
  return enumerator(s.items, function() return s.n end, function(i) return unwrap(s.items[i]) end)
end
function ListMethods:Pairs() return seqPairs(self) end
ListMethods.IPairs = ListMethods.Pairs

for _, name in ipairs({"Contains", "IndexOf", "get_Item", "set_Item", "ToTable", "GetEnumerator", "Pairs",
                       "IPairs", "ForEach"}) do
  ArrayMethods[name] = ListMethods[name]
end
function ArrayMethods:GetValue(i) return seqIndex(self, i) end
function ArrayMethods:SetValue(v, i) seqNewIndex(self, i, v) end
function ArrayMethods:Clone()
  local s = state[self]
  local a = newArray(s.elem, s.n)
  for i = 1, s.n do state[a].items[i] = s.items[i] end
  return a
end
function ArrayMethods:CopyTo(dst, index)
  local s = state[self]
  for i = 1, s.n do dst[index + i - 1] = unwrap(s.items[i]) end
end

---------------------------------------------------------------------------------------------
-- Dictionaries: keys in the order they were added.
local function dictIndex(self, k)
  local s = state[self]
  local m = DictMethods[k]
  if m ~= nil then return m end
  if k == "Count" then return #s.keys end
  if k == "Keys" then
    local l = newList(s.keyType)
    for i = 1, #s.keys do l:Add(unwrap(s.keys[i])) end
    return l
  end
  if k == "Values" then
    local l = newList(s.valueType)
    for i = 1, #s.keys do l:Add(unwrap(s.values[s.keys[i]])) end
    return l
  end
  if k == nil then return nil end
  return unwrap(s.values[k])
end

local function dictSet(s, k, v)
  if k == nil then error("Value cannot be null. (Parameter 'key')", 3) end
  k = s.checkKey(k, 4)
  v = wrap(s.checkValue(v, 4))
  if s.values[k] == nil then s.keys[#s.keys + 1] = k end
  s.values[k] = v
end

local DictMeta = {
  __index = dictIndex,
  __newindex = function(self, k, v) dictSet(state[self], k, v) end,
  __len = function(self) return #state[self].keys end,
  __pairs = function(self)
    local s, i = state[self], 0
    return function()
      i = i + 1
      local k = s.keys[i]
      if k == nil then return nil end
      return k, unwrap(s.values[k])
    end, self, nil
  end,
  __tostring = function(self) return state[self].name end,
  __name = "Dictionary",
}

local function newDictionary(keyType, valueType, src)
  local self = setmetatable({}, DictMeta)
  state[self] = {keys = {}, values = {}, keyType = keyType, valueType = valueType, checkKey = checker(keyType),
                 checkValue = checker(valueType), name = "Dictionary<" .. keyType .. "," .. valueType .. ">"}
  if type(src) == "table" then
    for k, v in pairs(src) do self:Add(k, v) end
  end
  return self
end

function DictMethods:Add(k, v)
  local s = state[self]
  if k ~= nil and s.values[s.checkKey(k)] ~= nil then
    error("An item with the same key has already been added. Key: " .. tostring(k), 2)
  end
  dictSet(s, k, v)
end
function DictMethods:Remove(k)
  local s = state[self]
  if k == nil or s.values[k] == nil then return false end
  s.values[k] = nil
  for i = 1, #s.keys do if s.keys[i] == k then table.remove(s.keys, i) break end end
  return true
end
function DictMethods:ContainsKey(k) return k ~= nil and state[self].values[k] ~= nil end
function DictMethods:ContainsValue(v)
  local s = state[self]
  for _, k in ipairs(s.keys) do if unwrap(s.values[k]) == v then return true end end
  return false
end
function DictMethods:TryGetValue(k)
  local s = state[self]
  local v = k ~= nil and s.values[k] or nil
  if v == nil then return false, DEFAULTS[s.valueType] end
  return true, unwrap(v)
end
function DictMethods:get_Item(k)
  local s = state[self]
  local v = k ~= nil and s.values[k] or nil
  if v == nil then error("The given key '" .. tostring(k) .. "' was not present in the dictionary.", 2) end
  return unwrap(v)
end
function DictMethods:set_Item(k, v) dictSet(state[self], k, v) end
function DictMethods:Clear() local s = state[self]; s.keys, s.values = {}, {} end
function DictMethods:GetEnumerator()
  local s = state[self]
  return enumerator(s.keys, function() return #s.keys end, function(i)
    local k = s.keys[i]
    return {Key = k, Value = unwrap(s.values[k])}
  end)
end
function DictMethods:Pairs() return DictMeta.__pairs(self) end
function DictMethods:ToTable()
  local s, out = state[self], {}
  for _, k in ipairs(s.keys) do out[k] = unwrap(s.values[k]) end
  return out
end

---------------------------------------------------------------------------------------------
-- Container types: callable tables (List(T)() makes a list), with Name and FullName.
local typeCache = {}
local function containerType(fullName, make)
  local t = typeCache[fullName]
  if t then return t end
  t = setmetatable({__container = true, FullName = fullName, Name = fullName:match("^[^<]*")},
                   {__call = function(_, ...) return make(...) end, __tostring = function() return fullName end})
  t.New = make
  typeCache[fullName] = t
  return t
end

local function namespace(path)
  local t = native
  for part in path:gmatch("[^.]+") do
    local next = rawget(t, part)
    if next == nil then next = {}; rawset(t, part, next) end
    t = next
  end
  return t
end

local Generic = namespace("System.Collections.Generic")
function Generic.List(elem)
  local e = typeName(elem)
  return containerType("List<" .. e .. ">", function(src) return newList(e, src) end)
end
function Generic.Dictionary(key, value)
  local k, v = typeName(key), typeName(value)
  return containerType("Dictionary<" .. k .. "," .. v .. ">", function(src) return newDictionary(k, v, src) end)
end
Generic.List_int = Generic.List("System.Int32")
Generic.Dictionary_string_GameObject = Generic.Dictionary("System.String", "Engine.GameObject")

local Array = namespace("System.Array")
function Array.CreateInstance(elem, length) return newArray(typeName(elem), length) end
function Array.IndexOf(array, v) return array:IndexOf(v) end
function Array.Resize(array, length)
  local s = state[array]
  local out = newArray(s.elem, length)
  for i = 1, math.min(s.n, length) do state[out].items[i] = s.items[i] end
  return out
end

for name in pairs(INTEGERS) do native.System[name:sub(8)] = native.typeof(name) end
for _, name in ipairs({"System.Boolean", "System.Single", "System.Double", "System.String", "System.Object"}) do
  native.System[name:sub(8)] = native.typeof(name)
end

-- What XLuaHelper makes: containers of a given element type.
local Helper = native.XLuaHelper
if Helper then
  Helper.CreateArrayInstance = function(elem, length) return newArray(typeName(elem), length) end
  Helper.CreateListInstance = function(elem) return newList(typeName(elem)) end
  Helper.CreateDictionaryInstance = function(k, v) return newDictionary(typeName(k), typeName(v)) end
end

-- The enumerator bridge: a Lua table with MoveNext and Current as an enumerator; the engine runs
-- such a table as a routine wherever it takes one.
namespace("System.Collections").IEnumerator = {
  IsEnumerator = function(v) return type(v) == "table" and type(v.MoveNext) == "function" end,
  -- An enumerator over a function run as a coroutine: each yield is a Current.
  FromFunction = function(fn, ...)
    local args = table.pack(...)
    local co = coroutine.create(function() return fn(table.unpack(args, 1, args.n)) end)
    local e = {}
    function e:MoveNext()
      if coroutine.status(co) == "dead" then return false end
      local ok, value = coroutine.resume(co)
      if not ok then error(value, 2) end
      if coroutine.status(co) == "dead" then e.Current = nil; return false end
      e.Current = value
      return true
    end
    function e:Reset() error("an enumerator over a function cannot be reset", 2) end
    return e
  end,
}

---------------------------------------------------------------------------------------------
-- Object creation by type.
local function parseContainer(name)
  local e = name:match("^List<(.+)>$")
  if e then return Generic.List(e) end
  local k, v = name:match("^Dictionary<([^,]+),(.+)>$")
  if k then return Generic.Dictionary(k, v) end
  return nil
end

native.System.Activator = {
  CreateInstance = function(t, ...)
    if type(t) == "table" and rawget(t, "__container") then return t(...) end
    if type(t) == "table" and type(rawget(t, "New")) == "function" then return t.New(...) end
    local name = typeName(t)
    local container = parseContainer(name)
    if container then return container(...) end
    if name:match("%[%]$") then return newArray(name:sub(1, -3), (...) or 0) end
    if DEFAULTS[name] ~= nil then return DEFAULTS[name] end
    if name == "System.String" then return "" end
    local cls = native
    for part in name:gmatch("[^.]+") do cls = type(cls) == "table" and rawget(cls, part) or nil end
    if type(cls) == "table" and type(rawget(cls, "New")) == "function" then return cls.New(...) end
    if name == "Engine.GameObject" or name == "GameObject" then
      return native.Engine.GameObject.Create((...) or "New Game Object")
    end
    error("CreateInstance: no constructor for " .. name, 2)
  end,
}

---------------------------------------------------------------------------------------------
-- Member-lookup flags and reflective access: type:GetField/GetProperty/GetMethod/GetMember.
local Flags = native.System.Reflection.BindingFlags
local band = function(a, b) return (a & b) ~= 0 end

local function lookup(t, name, flags)
  flags = flags or (Flags.Public | Flags.Instance | Flags.Static)
  local public, nonPublic = band(flags, Flags.Public), band(flags, Flags.NonPublic)
  local instance, static = band(flags, Flags.Instance), band(flags, Flags.Static)
  return H.FindMember(t, name, public, nonPublic, instance, static)
end

local function memberInfo(t, name, kind, value, isStatic)
  local info = {Name = name, IsStatic = isStatic, MemberType = kind, DeclaringType = t}
  if kind == "Method" then
    function info:Invoke(obj, args, ...)
      local list = args
      if type(args) == "table" and state[args] then list = args:ToTable()
      elseif type(args) ~= "table" then list = table.pack(args, ...) end
      if isStatic then return value(table.unpack(list, 1, list.n or #list)) end
      return value(obj, table.unpack(list, 1, list.n or #list))
    end
    return info
  end
  info.CanRead, info.CanWrite = value.get ~= nil, value.set ~= nil
  function info:GetValue(obj)
    if not value.get then error(name .. " is write-only", 2) end
    if isStatic then return value.get() end
    return value.get(obj)
  end
  function info:SetValue(obj, v)
    if not value.set then error(name .. " is read-only", 2) end
    if isStatic then value.set(v) else value.set(obj, v) end
  end
  return info
end

local function getter(wanted)
  return function(t, name, flags)
    local kind, value, isStatic = lookup(t, name, flags)
    if kind == nil or (wanted and kind ~= wanted) then return nil end
    return memberInfo(t, name, kind, value, isStatic)
  end
end
typeMethods.GetField = getter("Property")
typeMethods.GetProperty = getter("Property")
typeMethods.GetMethod = getter("Method")
typeMethods.GetMember = getter(nil)
typeMethods.IsInstanceOfType = function(t, v) return v ~= nil and H.IsInstance(v, t.FullName) end

---------------------------------------------------------------------------------------------
native.System.GC = {
  Collect = function() collectgarbage("collect") end,
  GetTotalMemory = function(forceFullCollection)
    if forceFullCollection then collectgarbage("collect") end
    return math.floor(collectgarbage("count") * 1024)
  end,
  WaitForPendingFinalizers = function() end,
}
)lua";
}
