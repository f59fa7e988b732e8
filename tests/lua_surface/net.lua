-- Networking and stream buffers: Networks.TcpNetwork, CustomDataStruct.*, BinaryWriterExtentions.
local S = require("surface")

local Tcp = S.class("Networks.TcpNetwork")
local net = Tcp and Tcp()
S.methods("TcpNetwork", net, {"Dispose", "StartAllThread", "StopAllThread", "SendMessage"})
if net then net:Dispose() end

local Pool = S.class("CustomDataStruct.StreamBufferPool")
S.statics("StreamBufferPool", Pool, {"GetStream", "RecycleStream", "GetBuffer", "DeepCopy", "RecycleBuffer"})
S.class("CustomDataStruct.StreamBuffer")
local sb = Pool and Pool.GetStream(16, true, true)
S.methods("StreamBuffer", sb, {
  "CopyFrom", "CopyTo", "Position", "ToArray", "GetBuffer", "ClearBuffer", "ResetStream", "SetPosition", "Dispose",
})
S.reads("StreamBuffer", sb, {"canWrite", "canRead", "memStream", "binaryReader", "binaryWriter", "size"})

local Ext = S.class("BinaryWriterExtentions")
local writes = {
  "WriteBool", "WriteByte", "WriteSbyte", "WriteShort", "WriteUShort", "WriteInt", "WriteUInt", "WriteLong",
  "WriteULong", "WriteFloat", "WriteDouble", "WriteDecimal", "WriteChar", "WriteChars", "WriteBuffer", "WriteString",
}
S.statics("BinaryWriterExtentions", Ext, writes)
if sb then
  S.methods("BinaryWriter", sb.binaryWriter, writes)
  sb.binaryWriter:WriteShort(0x0102)
  if Ext then Ext.WriteInt(sb.binaryWriter, 7) end
  S.check(sb:Position() == 6, "two writes moved the position to %s", tostring(sb:Position()))
  S.check(sb:ToArray(0, 2) == "\2\1", "WriteShort is not little-endian")
  Pool.RecycleStream(sb)
end

S.done()
