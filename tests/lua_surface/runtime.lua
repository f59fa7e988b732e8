-- The runtime facilities beside the engine: typed containers, the enumerator bridge, object
-- creation by type, member-lookup flags with reflective access, memory streams, the collector.
local S = require("surface")
local G = S.class("System.Collections.Generic")
local Sys = native.System

-- Lists: a 0-based indexer, typed elements, the usual operations and iteration.
local list = G.List(Sys.Int32)()
S.methods("List", list, {"Add", "AddRange", "Insert", "Remove", "RemoveAt", "RemoveAll", "Contains", "IndexOf",
                         "Clear", "Find", "FindIndex", "Exists", "ForEach", "Reverse", "Sort", "ToArray", "ToTable",
                         "GetEnumerator", "get_Item", "set_Item", "Pairs", "IPairs"})
list:Add(5) list:Add(7.0) list:AddRange({9, 11})
S.check(list.Count == 4 and #list == 4 and list[0] == 5 and list[3] == 11, "List contents")
S.check(math.type(list[1]) == "integer", "a float kept its type in a list of integers")
list[1] = 8
S.check(list:Contains(8) and not list:Contains(7) and list:IndexOf(9) == 2, "indexer write, Contains, IndexOf")
S.check(list:Remove(9) and not list:Remove(100) and list.Count == 3, "Remove")
list:Insert(0, 1)
list:RemoveAt(3)
S.check(table.concat(list:ToTable(), ",") == "1,5,8", "Insert/RemoveAt: %s", table.concat(list:ToTable(), ","))
local seen = {}
for i, v in pairs(list) do seen[#seen + 1] = i .. "=" .. v end
S.check(table.concat(seen, " ") == "0=1 1=5 2=8", "pairs over a list: %s", table.concat(seen, " "))
local e, sum = list:GetEnumerator(), 0
while e:MoveNext() do sum = sum + e.Current end
S.check(sum == 14, "the enumerator summed %d", sum)

local errors = {
  {"an index out of range", function() return list[3] end, "Index was out of range"},
  {"a negative index", function() return list[-1] end, "Index was out of range"},
  {"a string in a list of integers", function() list:Add("x") end, "System.Int32 expected"},
  {"a value out of the type's range", function() G.List(Sys.Byte)():Add(256) end, "out of range"},
  {"an unknown member set", function() list.Foo = 1 end, "cannot set member"},
}
for _, c in ipairs(errors) do
  local ok, message = pcall(c[2])
  S.check(not ok and tostring(message):find(c[3], 1, true), "%s: %s", c[1], tostring(message))
end

-- The list of integers and the string to scene-object dictionary, by their own names too.
local ids = G.List_int()
ids:Add(3)
S.check(ids[0] == 3 and tostring(ids) == "List<System.Int32>", "List_int")
local byName = G.Dictionary_string_GameObject()
local hero = native.Engine.GameObject.Create("Hero")
byName:Add("hero", hero)
byName["also"] = hero
S.check(byName.Count == 2 and byName["hero"] == hero and byName:ContainsKey("also"), "Dictionary contents")
S.check(not pcall(byName.Add, byName, "hero", hero), "a duplicate key was added")
S.check(not pcall(byName.Add, byName, "number", 5), "a number went into a dictionary of scene objects")
local ok, found = byName:TryGetValue("hero")
local missing, none = byName:TryGetValue("nobody")
S.check(ok and found == hero and not missing and none == nil, "TryGetValue")
S.check(not pcall(byName.get_Item, byName, "nobody") and byName["nobody"] == nil, "a missing key")
local keys = {}
for k, v in pairs(byName) do keys[#keys + 1] = k .. "=" .. v.name end
S.check(table.concat(keys, " ") == "hero=Hero also=Hero", "pairs over a dictionary: %s", table.concat(keys, " "))
S.check(byName.Keys.Count == 2 and byName.Keys[1] == "also" and byName.Values[0] == hero, "Keys and Values")
S.check(byName:Remove("hero") and byName.Count == 1 and not byName:ContainsKey("hero"), "Dictionary.Remove")
local kv = byName:GetEnumerator()
S.check(kv:MoveNext() and kv.Current.Key == "also" and kv.Current.Value == hero and not kv:MoveNext(), "pair enumerator")
byName:Clear()
S.check(byName.Count == 0, "Clear")

-- Arrays: fixed length, filled with the type's default.
local arr = native.XLuaHelper.CreateArrayInstance(Sys.Int32, 3)
S.check(arr.Length == 3 and arr[0] == 0 and arr[2] == 0 and not pcall(function() return arr[3] end), "array")
arr[1] = 4
S.check(arr:GetValue(1) == 4 and Sys.Array.IndexOf(arr, 4) == 1, "array write")
local flags = Sys.Array.CreateInstance(Sys.Boolean, 2)
S.check(flags[0] == false and flags[1] == false, "a boolean array's defaults")
S.check(native.XLuaHelper.CreateListInstance(Sys.String).Count == 0, "CreateListInstance")
local d = native.XLuaHelper.CreateDictionaryInstance(Sys.String, Sys.Int32)
d:Add("a", 1)
S.check(d["a"] == 1, "CreateDictionaryInstance")

-- Object creation by type.
local A = Sys.Activator
S.check(A.CreateInstance(native.XLuaHelper.MakeGenericListType(Sys.String)).Count == 0, "a list by its type")
S.check(tostring(A.CreateInstance(native.XLuaHelper.MakeGenericDictionaryType(Sys.String, Sys.Int32))) ==
        "Dictionary<System.String,System.Int32>", "a dictionary by its type")
S.check(A.CreateInstance(native.AssetBundles.Manifest) ~= nil, "a registered class by its class table")
S.check(A.CreateInstance("AssetBundles.Manifest") ~= nil, "a registered class by its name")
S.check(A.CreateInstance(Sys.Int32) == 0, "a number type's default")
S.check(not pcall(A.CreateInstance, "No.Such.Type"), "an unknown type was created")

-- The enumerator bridge as a routine: each step calls MoveNext and waits on Current.
local counted = 0
local enumerator = {MoveNext = function(self) counted = counted + 1; return counted < 3 end}
local runner = native.Engine.GameObject.Create("Runner"):AddMissingComponent("CoroutineRunner")
local done = false
runner:YieldAndCallback(enumerator, function() done = true end)
for _ = 1, 5 do native.Engine.Engine.Step(1 / 60) end
S.check(done and counted == 3, "the enumerator ran %d steps", counted)

-- A component runs any of them as a routine; an enumerator over a function yields what it yields.
local E = S.class("System.Collections.IEnumerator")
local yielded = {}
local gen = E.FromFunction(function(a, b) coroutine.yield(a) coroutine.yield(b) end, "x", "y")
while gen:MoveNext() do yielded[#yielded + 1] = gen.Current end
S.check(table.concat(yielded) == "xy" and not gen:MoveNext(), "FromFunction yielded %s", table.concat(yielded))
local ticks = 0
local handle = runner:StartCoroutine(E.FromFunction(function()
  for _ = 1, 3 do ticks = ticks + 1; coroutine.yield(nil) end
end))
S.methods("Component", runner, {"StartCoroutine", "StopCoroutine", "StopAllCoroutines"})
for _ = 1, 5 do native.Engine.Engine.Step(1 / 60) end
S.check(ticks == 3 and handle:IsDone(), "StartCoroutine of an enumerator: %d ticks", ticks)
local forever = runner:StartCoroutine(function() while true do ticks = ticks + 1; coroutine.yield() end end)
native.Engine.Engine.Step(1 / 60)
runner:StopCoroutine(forever)
local stoppedAt = ticks
native.Engine.Engine.Step(1 / 60)
S.check(ticks == stoppedAt and forever:IsDone(), "StopCoroutine")

-- Member-lookup flags and reflective access: non-public state without opening the class.
local F = S.class("System.Reflection.BindingFlags")
S.check(F.Public == 16 and F.NonPublic == 32 and F.Instance == 4 and F.Static == 8, "BindingFlags")
local net = native.Networks.TcpNetwork()
net:SetHostPort("127.0.0.1", 9000)
local T = native.typeof(net)
S.check(net.mIp == nil, "a private field is visible before hotfix")
S.check(T:GetField("mIp", F.Public | F.Instance) == nil, "a private field found as public")
local field = T:GetField("mIp", F.NonPublic | F.Instance)
S.check(field ~= nil and field:GetValue(net) == "127.0.0.1" and field.Name == "mIp", "GetField of a private field")
local method = native.typeof(hero):GetMethod("SetActive")
method:Invoke(hero, {false})
S.check(not hero.activeSelf, "MethodInfo.Invoke")
local prop = native.typeof(native.Engine.Time):GetProperty("timeScale", F.Public | F.Static)
prop:SetValue(nil, 0.5)
S.check(native.Engine.Time.timeScale == 0.5, "a static property through reflection")
prop:SetValue(nil, 1)
S.check(native.typeof(hero):IsInstanceOfType(hero), "IsInstanceOfType")

-- Memory streams scripts create.
local MS = S.class("System.IO.MemoryStream")
local ms = MS()
ms:Write("hello")
ms:WriteByte(33)
S.check(ms.Length == 6 and ms.Position == 6, "MemoryStream length %d", ms.Length)
ms.Position = 0
S.check(ms:Read(3) == "hel" and ms:ReadByte() == 108 and ms:ToArray() == "hello!", "MemoryStream reads")
S.check(ms:Seek(-1, native.System.IO.SeekOrigin.End) == 5 and ms:Read(10) == "!" and ms:ReadByte() == -1, "Seek")
S.check(not pcall(ms.Seek, ms, math.maxinteger, native.System.IO.SeekOrigin.End), "a seek far past the end")
S.check(not pcall(ms.Seek, ms, -1, native.System.IO.SeekOrigin.Begin), "a seek before the start")
local fixed = MS("abc")
S.check(not pcall(fixed.Write, fixed, "abcd"), "a fixed stream grew")
ms:Close()
local closedOk, closedMessage = pcall(function() return ms.Length end)
S.check(not closedOk and closedMessage:find("Cannot access a closed Stream.", 1, true), "a closed stream")

-- Binary readers and writers over a script's memory stream: each case writes a value, checks the
-- bytes and reads it back.
local IO = Sys.IO
local function hex(bytes) return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
local long200 = string.rep("x", 200)
local encodings = {
  -- write, value, bytes written (hex), read, value read back (nil: the same)
  {"WriteBoolean", true, "01", "ReadBoolean"},
  {"WriteBool", false, "00", "ReadBoolean"},
  {"WriteByte", 255, "ff", "ReadByte"},
  {"WriteSByte", -2, "fe", "ReadSByte"},
  {"WriteInt16", -2, "feff", "ReadInt16"},
  {"WriteUInt16", 0x0102, "0201", "ReadUInt16"},
  {"WriteInt32", 1, "01000000", "ReadInt32"},
  {"WriteInt", -1, "ffffffff", "ReadInt32"},
  {"WriteUInt32", 4294967295, "ffffffff", "ReadUInt32"},
  {"WriteInt64", math.mininteger, "0000000000000080", "ReadInt64"},
  {"WriteUInt64", 1 << 40, "0000000000010000", "ReadUInt64"},
  {"WriteSingle", 1.5, "0000c03f", "ReadSingle"},
  {"WriteDouble", -2.0, "00000000000000c0", "ReadDouble"},
  {"WriteString", "abc", "03616263", "ReadString"},
  {"WriteString", "", "00", "ReadString"},
  {"WriteString", long200, "c801" .. string.rep("78", 200), "ReadString"},
  {"WriteString", "é", "02c3a9", "ReadString"},
  {"Write", true, "01", "ReadBoolean"},
  {"Write", 7, "07000000", "ReadInt32"},
  {"Write", 1 << 33, "0000000002000000", "ReadInt64"},
  {"Write", 0.5, "000000000000e03f", "ReadDouble"},
  {"Write", "hi", "026869", "ReadString"},
}
for i, c in ipairs(encodings) do
  local stream = IO.MemoryStream()
  local writer = IO.BinaryWriter(stream)
  writer[c[1]](writer, c[2])
  S.check(hex(stream:ToArray()) == c[3], "case %d %s(%s): wrote %s, expected %s", i, c[1], tostring(c[2]),
          hex(stream:ToArray()), c[3])
  stream.Position = 0
  local reader = IO.BinaryReader(stream)
  local back = reader[c[4]](reader)
  local expected = c[2]
  if c[5] ~= nil then expected = c[5] end
  S.check(back == expected and stream.Position == stream.Length, "case %d %s: read %s, expected %s", i, c[4],
          tostring(back), tostring(expected))
end

-- A message built field by field, then read back through a second reader over its bytes.
local msg = IO.MemoryStream()
local w = IO.BinaryWriter(msg)
S.methods("BinaryWriter", w, {"Write", "WriteBoolean", "WriteByte", "WriteBytes", "WriteInt16", "WriteInt32",
                              "WriteInt64", "WriteUInt16", "WriteUInt32", "WriteUInt64", "WriteSingle", "WriteDouble",
                              "WriteString", "Seek", "Flush", "Close", "Dispose"})
S.reads("BinaryWriter", w, {"BaseStream"})
w:WriteInt32(0) -- the length, filled in below
w:WriteString("login")
w:WriteBytes("\1\2\3")
w:Write("xyz", 1, 2)
w:WriteUInt16(513)
S.check(msg.Length == 4 + 6 + 3 + 2 + 2 and w.BaseStream.Position == msg.Length, "message length %d", msg.Length)
S.check(w:Seek(0, IO.SeekOrigin.Begin) == 0, "writer Seek")
w:WriteInt32(msg.Length - 4)
S.check(w:Seek(0, IO.SeekOrigin.End) == msg.Length and msg.Length == 17, "a rewrite grew the stream")
w:Seek(4, IO.SeekOrigin.End) -- past the end: the gap reads as zeros
w:WriteByte(9)
S.check(hex(msg:ToArray():sub(18)) == "0000000009", "the gap after a seek past the end: %s", hex(msg:ToArray():sub(18)))
local r = IO.BinaryReader(IO.MemoryStream(msg:ToArray()))
S.methods("BinaryReader", r, {"ReadBoolean", "ReadByte", "ReadBytes", "ReadInt16", "ReadInt32", "ReadInt64",
                              "ReadUInt16", "ReadUInt32", "ReadUInt64", "ReadSingle", "ReadDouble", "ReadString",
                              "Close", "Dispose"})
S.check(r:ReadInt32() == 13 and r:ReadString() == "login" and r:ReadBytes(5) == "\1\2\3yz" and r:ReadUInt16() == 513,
        "the message read back")
S.check(r.BaseStream.Position == 17 and r.BaseStream.Length == 22, "reader BaseStream")
r.BaseStream:Seek(-1, IO.SeekOrigin.End)
S.check(r:ReadByte() == 9, "a read after the reader's stream seeked")

local streamErrors = {
  {"a read past the end", function() IO.BinaryReader(IO.MemoryStream("\1\2")):ReadInt32() end,
   "Unable to read beyond the end of the stream."},
  {"bytes past the end", function() IO.BinaryReader(IO.MemoryStream("\1\2")):ReadBytes(3) end,
   "Unable to read beyond the end of the stream."},
  {"a string cut short", function() IO.BinaryReader(IO.MemoryStream("\5ab")):ReadString() end,
   "Unable to read beyond the end of the stream."},
  {"a write past a fixed stream", function() IO.BinaryWriter(IO.MemoryStream("\0\0")):WriteInt32(1) end,
   "Memory stream is not expandable."},
  {"a writer over a read-only stream", function() IO.BinaryWriter(IO.MemoryStream("ab", false)) end,
   "Stream was not writable."},
  {"a writer over nothing", function() IO.BinaryWriter(nil) end, "System.IO.MemoryStream expected"},
  {"a reader over a table", function() IO.BinaryReader({}) end, "System.IO.MemoryStream expected"},
  {"a value out of range", function() IO.BinaryWriter(IO.MemoryStream()):WriteByte(256) end, "range"},
  {"a write after Close", function()
     local cw = IO.BinaryWriter(IO.MemoryStream())
     cw:Close()
     cw:WriteByte(1)
   end, "Cannot access a closed Stream."},
  {"a read after its stream closed", function()
     local s = IO.MemoryStream("abcd")
     local cr = IO.BinaryReader(s)
     s:Close()
     cr:ReadByte()
   end, "Cannot access a closed Stream."},
}
for _, c in ipairs(streamErrors) do
  local ok, message = pcall(c[2])
  S.check(not ok and tostring(message):find(c[3], 1, true), "%s: %s", c[1], tostring(message))
end
-- A failed write writes nothing; a closed writer closes its stream.
local full = IO.MemoryStream("\0\0\0")
local fw = IO.BinaryWriter(full)
fw:WriteByte(7)
S.check(not pcall(fw.WriteInt32, fw, 1) and full.Position == 1 and full:ToArray() == "\7\0\0", "a partial write")
fw:Dispose()
S.check(not pcall(function() return full.Length end), "Dispose left the stream open")
-- A reader or writer over a stream buffer's view shares the buffer.
local sb = native.CustomDataStruct.StreamBufferPool.GetStream(8, true, true)
local vw = IO.BinaryWriter(sb.memStream)
vw:WriteUInt16(0x0304)
S.check(sb:ToArray(0, 2) == "\4\3" and IO.BinaryReader(sb.memStream):ReadByte() == 0, "a writer over a buffer's view")
native.CustomDataStruct.StreamBufferPool.RecycleStream(sb)
S.check(not pcall(vw.WriteByte, vw, 1), "a writer over a recycled buffer wrote")

-- The collector.
local GC = Sys.GC
local before = GC.GetTotalMemory(false)
do local garbage = {} for i = 1, 10000 do garbage[i] = {i} end end
GC.Collect()
S.check(math.type(before) == "integer" and GC.GetTotalMemory(true) > 0, "GC.GetTotalMemory")

S.done()
