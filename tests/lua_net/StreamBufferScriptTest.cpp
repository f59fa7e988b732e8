// Stream buffers, their pool, and the typed writes and reads of their writer and reader, as
// scripts use them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "tests/lua_net/LuaNetFixture.h"

namespace {

// Lua chunks drive pooled stream buffers, and what they leave behind is compared with expected
// text. Run executes a chunk whose results are stored in globals, since locals vanish with the
// chunk; Eval then turns those globals into strings, and ErrorOf gives the message where a chunk
// is meant to fail. The writer, the reader, the memory view and the buffer itself share one
// position, so a chunk has to rewind between writing and reading back. The lifetime tests create
// the buffer in C++ instead, so that resetting the single shared pointer frees it while Lua still
// holds handles. The pool and the hooks on the buffer class reach beyond one buffer, so hooks are
// taken off again before those tests end.
class StreamBufferScriptTest : public luanet::LuaNetFixture {};

// Each write goes into a fresh pooled buffer; the bytes written are compared, then the matching
// read must give the value back and stop exactly where the write ended.
TEST_F(StreamBufferScriptTest, TypedWritesAndTheMatchingReads) {
    struct Case {
        // Lua source, not data: it is spliced into the chunk below, so it can use the chunk's
        // local `w`.
        const char* write;  // on `w`
        // Numbers are little-endian: WriteInt(258) is 0x0102 and gives 02 01 00 00, and 1 << 40
        // sets the sixth of eight bytes.
        const char* bytes;
        const char* read;  // on `r`
        // Compared as tostring text, so the Lua type shows: ReadInt32 gives "1" but ReadDecimal
        // gives "1.0", and ReadChar gives a code point such as 233 rather than a string.
        const char* value;
    };
    // A decimal takes 16 bytes: a 96-bit integer, then four bytes with the scale in the third and
    // the sign as the top bit of the fourth. So -12.345 is 12345 (39 30) with scale 03 and sign
    // 80, while '1e3' is stored as 1000 with scale 0. Offsets count from zero, in characters for
    // WriteChars and in bytes for WriteBuffer: 'héllo', 1, 2 picks "él", which is three bytes.
    const std::vector<Case> cases = {
        {"w:WriteBool(true)", "01", "r:ReadBoolean()", "true"},
        {"w:WriteBool(false)", "00", "r:ReadBoolean()", "false"},
        {"w:WriteByte(200)", "c8", "r:ReadByte()", "200"},
        {"w:WriteSbyte(-2)", "fe", "r:ReadSByte()", "-2"},
        {"w:WriteShort(-2)", "fe ff", "r:ReadInt16()", "-2"},
        {"w:WriteUShort(65535)", "ff ff", "r:ReadUInt16()", "65535"},
        {"w:WriteInt(1)", "01 00 00 00", "r:ReadInt32()", "1"},
        {"w:WriteUInt(4294967295)", "ff ff ff ff", "r:ReadUInt32()", "4294967295"},
        {"w:WriteLong(-1)", "ff ff ff ff ff ff ff ff", "r:ReadInt64()", "-1"},
        {"w:WriteULong(1 << 40)", "00 00 00 00 00 01 00 00", "r:ReadUInt64()", "1099511627776"},
        {"w:WriteFloat(1.5)", "00 00 c0 3f", "r:ReadSingle()", "1.5"},
        {"w:WriteDouble(-2.0)", "00 00 00 00 00 00 00 c0", "r:ReadDouble()", "-2.0"},
        {"w:WriteDecimal(1)", "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "r:ReadDecimal()", "1.0"},
        {"w:WriteDecimal(0.1)", "01 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00", "r:ReadDecimal()", "0.1"},
        {"w:WriteDecimal('-12.345')", "39 30 00 00 00 00 00 00 00 00 00 00 00 00 03 80", "r:ReadDecimal()", "-12.345"},
        {"w:WriteDecimal('1e3')", "e8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "r:ReadDecimal()", "1000.0"},
        {"w:WriteChar('é')", "c3 a9", "r:ReadChar()", "233"},
        {"w:WriteChar(0x20AC)", "e2 82 ac", "r:ReadChar()", "8364"},
        {"w:WriteChars('héllo', 1, 2)", "c3 a9 6c", "r:ReadChars(2)", "él"},
        {"w:WriteChars({104, 105})", "68 69", "r:ReadChars(2)", "hi"},
        {"w:WriteBuffer('\\0\\1\\2')", "00 01 02", "hex(r:ReadBytes(3))", "00 01 02"},
        {"w:WriteBuffer('abcdef', 2, 3)", "63 64 65", "r:ReadBytes(3)", "cde"},
        {"w:WriteString('abc')", "03 61 62 63", "r:ReadString()", "abc"},
        {"w:WriteString('')", "00", "r:ReadString()", ""},
        {"native.BinaryWriterExtentions.WriteInt(w, 258)", "02 01 00 00", "r:ReadInt32()", "258"},
        {"native.BinaryWriterExtentions.WriteDecimal(w, 2)", "02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "r:ReadDecimal()", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // `n` is the end of the write, so ToArray(0, n) leaves out the unused rest of the 64
        // bytes. Without ResetStream the reader would start at `n`, behind the value just written.
        // A read that consumes too few or too many bytes still fails through `sameEnd`, even if
        // its value happens to match.
        Run(std::string(R"(
            local sb = native.CustomDataStruct.StreamBufferPool.GetStream(64, true, true)
            local w = sb.binaryWriter
            )") +
            c.write + R"(
            local n = sb:Position()
            written = hex(sb:ToArray(0, n))
            sb:ResetStream()
            local r = sb.binaryReader
            value = )" +
            c.read + R"(
            sameEnd = sb:Position() == n
            native.CustomDataStruct.StreamBufferPool.RecycleStream(sb)
        )");
        EXPECT_EQ(Eval("written"), c.bytes);
        EXPECT_EQ(Eval("value"), c.value);
        EXPECT_EQ(Eval("sameEnd"), "true");
    }
}

TEST_F(StreamBufferScriptTest, ALongStringHasATwoByteLengthPrefix) {
    Run(R"(
        local sb = native.CustomDataStruct.StreamBufferPool.GetStream(256, true, true)
        sb.binaryWriter:WriteString(string.rep('a', 200))
        head = hex(sb:ToArray(0, 3))
        length = sb:Position()
    )");
    // The length is stored seven bits to a byte, low bits first, with the top bit meaning that
    // more follows. 200 is 0xC8: its low seven bits 0x48 plus 0x80 give c8, the remaining 1 gives
    // 01, and 61 is the first 'a'.
    EXPECT_EQ(Eval("head"), "c8 01 61");
    // Two prefix bytes plus 200 characters.
    EXPECT_EQ(Eval("length"), "202");
}

TEST_F(StreamBufferScriptTest, FailuresReachTheScriptAsErrors) {
    struct Case {
        const char* chunk;
        // A fragment of the message, so text that Lua puts around it does not matter.
        const char* error;
    };
    // GetStream takes the size, then canWrite, then canRead; asking for the part whose flag is
    // false raises the error. The size is a hard limit: WriteInt needs four bytes and fails in a
    // stream of two. 1e30 exceeds the 96-bit integer of a decimal (about 7.9e28), and 0/0, which
    // is not a number, is refused with the same message.
    const std::vector<Case> cases = {
        {"native.CustomDataStruct.StreamBufferPool.GetStream(0, true, true)", "expectedSize must > 0!"},
        {"native.CustomDataStruct.StreamBufferPool.GetBuffer(0)", "expectedSize must > 0!"},
        {"local _ = native.CustomDataStruct.StreamBufferPool.GetStream(8, false, false).memStream",
         "The stream buffer can not read and can not write!"},
        {"local _ = native.CustomDataStruct.StreamBufferPool.GetStream(8, false, true).binaryWriter",
         "The stream buffer can not write!"},
        {"local _ = native.CustomDataStruct.StreamBufferPool.GetStream(8, true, false).binaryReader",
         "The stream buffer can not read!"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(2, true, true).binaryWriter:WriteInt(1)",
         "Memory stream is not expandable."},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(2, true, true).binaryReader:ReadInt32()",
         "Unable to read beyond the end of the stream."},
        {"local sb = native.CustomDataStruct.StreamBufferPool.GetStream(8, true, true)\n"
         "local w = sb.binaryWriter sb:Dispose() w:WriteInt(1)",
         "Cannot access a closed Stream."},
        {"local sb = native.CustomDataStruct.StreamBufferPool.GetStream(8, true, true)\n"
         "local s = sb.memStream sb:Dispose() return s.Position",
         "Cannot access a closed Stream."},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(4, true, true):CopyFrom('abcdef', 0, 0, 6)",
         "CopyFrom: the range lies outside"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(4, true, true):ToArray(2, 5)", "ToArray: the range"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(4, true, true).binaryWriter:WriteChar('ab')",
         "a string of one character expected"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(32, true, true).binaryWriter:WriteDecimal('1.2.3')",
         "not a decimal number"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(32, true, true).binaryWriter:WriteDecimal(1e30)",
         "too large"},
        {"native.CustomDataStruct.StreamBufferPool.GetStream(32, true, true).binaryWriter:WriteDecimal(0/0)",
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // ErrorOf gives "" when nothing was raised, which contains none of the fragments, so a
        // chunk that succeeds fails here. The streamed ErrorOf is evaluated only on failure and
        // then runs the chunk a second time.
        EXPECT_NE(ErrorOf(c.chunk).find(c.error), std::string::npos) << ErrorOf(c.chunk);
    }
}

TEST_F(StreamBufferScriptTest, AFailedWriteOrCopyChangesNothing) {
    // Both operations fit in part but not in full: WriteInt at 4 would end at 8 and the copy of
    // three bytes to 4 would end at 7, in a buffer of 6. The range must be checked before the
    // first byte is stored, or 'e' and 'f' would be overwritten. pcall keeps the errors from
    // ending the chunk before the state is recorded.
    Run(R"(
        local sb = native.CustomDataStruct.StreamBufferPool.GetStream(6, true, true)
        sb:CopyFrom('abcdef', 0, 0, 6)
        sb:SetPosition(4)
        local ok1 = pcall(function() sb.binaryWriter:WriteInt(-1) end)
        local ok2 = pcall(function() sb:CopyFrom('xyz', 0, 4, 3) end)
        after = table.concat({tostring(ok1), tostring(ok2), sb:GetBuffer(), sb:Position()}, ',')
    )");
    EXPECT_EQ(Eval("after"), "false,false,abcdef,4");
}

TEST_F(StreamBufferScriptTest, TheBufferSurface) {
    // CopyFrom takes the source, its offset, the offset in the buffer and the count, so 1, 0, 6
    // drops the 'x' and the 'y'. The 'zz' is copied in just before recycling so that leftover
    // bytes would show up in `reused`.
    Run(R"(
        local P = native.CustomDataStruct.StreamBufferPool
        local sb = P.GetStream(8, true, false)
        flags = tostring(sb.canWrite) .. ',' .. tostring(sb.canRead) .. ',' .. sb.size
        sb:CopyFrom('xabcdefy', 1, 0, 6)
        storage = hex(sb:GetBuffer())
        whole = hex(sb:ToArray())
        part = hex(sb:ToArray(2, 5))
        viaPool = hex(P.GetBuffer(sb)) .. '|' .. P.GetBuffer(sb, 1, 2)
        copiedTo = sb:CopyTo('........', 0, 2, 3)
        sb:SetPosition(5)
        local view = sb.memStream
        viewAt = view.Position .. '/' .. view.Length
        view.Position = 2
        movedTo = sb:Position()
        sb:ResetStream()
        rewound = sb:Position()
        sb:ClearBuffer()
        cleared = hex(sb:GetBuffer())
        sb:CopyFrom('zz', 0, 0, 2)
        P.RecycleStream(sb)
        local again = P.GetStream(8, false, true)
        reused = tostring(again == sb) .. ',' .. hex(again:GetBuffer()) .. ',' .. again:Position() .. ',' ..
                 tostring(again.canWrite) .. ',' .. tostring(again.canRead)
        other = tostring(P.GetStream(9, true, true) == sb)
    )");
    EXPECT_EQ(Eval("flags"), "true,false,8");
    EXPECT_EQ(Eval("storage"), "61 62 63 64 65 66 00 00");
    // Without arguments ToArray gives the full size of 8, including the two bytes never written.
    EXPECT_EQ(Eval("whole"), "61 62 63 64 65 66 00 00");
    // The arguments are start and count: five bytes from offset 2.
    EXPECT_EQ(Eval("part"), "63 64 65 66 00");
    EXPECT_EQ(Eval("viaPool"), "61 62 63 64 65 66 00 00|bc");
    // A Lua string cannot be changed in place, so CopyTo returns the filled copy: three bytes from
    // offset 0 land at offset 2 of the dots.
    EXPECT_EQ(Eval("copiedTo"), "..abc...");
    EXPECT_EQ(Eval("viewAt"), "5/8");
    // Setting the view's Position moves the buffer too.
    EXPECT_EQ(Eval("movedTo"), "2");
    EXPECT_EQ(Eval("rewound"), "0");
    EXPECT_EQ(Eval("cleared"), "00 00 00 00 00 00 00 00");
    // The same object comes back zeroed and rewound, with the flags of the new request (read only)
    // rather than those it was first created with.
    EXPECT_EQ(Eval("reused"), "true,00 00 00 00 00 00 00 00,0,false,true");
    EXPECT_EQ(Eval("other"), "false");
}

TEST_F(StreamBufferScriptTest, PooledArraysAsStrings) {
    // The count belongs to the pool class and may not be zero at this point, so only the
    // difference is checked.
    const int pooledBefore = CustomDataStruct::StreamBufferPool::bufferCount.load();
    Run(R"(
        local P = native.CustomDataStruct.StreamBufferPool
        fresh = hex(P.GetBuffer(3))
        copies = tostring(P.DeepCopy(nil)) .. ',' .. '[' .. P.DeepCopy('') .. '],' .. P.DeepCopy('ab')
        P.RecycleBuffer('xyz')
        P.RecycleBuffer('')
        P.RecycleBuffer(nil)
    )");
    EXPECT_EQ(Eval("fresh"), "00 00 00");
    // The brackets make the empty copy visible: nil stays nil, while an empty string stays an
    // empty string.
    EXPECT_EQ(Eval("copies"), "nil,[],ab");
    EXPECT_EQ(CustomDataStruct::StreamBufferPool::bufferCount.load(), pooledBefore + 1) << "only the non-empty array";
}

// The writer and the view keep their buffer alive: dropping the buffer does not free what the
// script still writes through.
TEST_F(StreamBufferScriptTest, AWriterOutlivesTheScriptsReferenceToItsBuffer) {
    // No variable holds the buffer itself, so after the collections only the writer can keep it
    // alive. BaseStream is then taken from that writer to read the position.
    Run(R"(
        local w = native.CustomDataStruct.StreamBufferPool.GetStream(16, true, true).binaryWriter
        collectgarbage() collectgarbage()
        w:WriteInt(5)
        w:WriteShort(1)
        local s = w.BaseStream
        collectgarbage()
        at = s.Position .. '/' .. s.Length
    )");
    // Four bytes for the int and two for the short; Length is the buffer's size, not the amount
    // written.
    EXPECT_EQ(Eval("at"), "6/16");
}

}  // namespace

namespace {

// A hook keeps its receiver; the buffer is then freed by its only owner.
TEST_F(StreamBufferScriptTest, AKeptReceiverOfAFreedBufferReadsAsNull) {
    // The hook replaces the getter for the class and stores its receiver in a global, which
    // outlives the call.
    Run(R"(
        native.hotfix(native.CustomDataStruct.StreamBuffer, 'get_size', function(self) kept = self return 7 end)
    )");
    auto buffer = std::make_shared<CustomDataStruct::StreamBuffer>(16, true, true);
    // 7 instead of 16 shows that the hook ran, and this call is what fills `kept`.
    EXPECT_EQ(buffer->get_size(), 7);
    EXPECT_EQ(Eval("kept:IsNull()"), "false");
    EXPECT_EQ(Eval("tostring(kept):match('^[^:]*')"), "CustomDataStruct.StreamBuffer")
        << "the Lua name, not the C++ one";
    // The handle in `kept` must not count as an owner, or the buffer would survive this reset.
    buffer.reset();
    EXPECT_EQ(Eval("kept:IsNull()"), "true");
    EXPECT_EQ(Eval("native.IsNull(kept)"), "true");
    // The error has to name both the member and the class, so that a script's author can tell
    // which stale handle was used.
    const std::string error = ErrorOf("return kept:SetPosition(0)");
    EXPECT_NE(error.find("SetPosition"), std::string::npos) << error;
    EXPECT_NE(error.find("StreamBuffer"), std::string::npos) << error;
    const std::string property = ErrorOf("return kept.canRead");
    EXPECT_NE(property.find("canRead"), std::string::npos) << property;
    Run("native.hotfix(native.CustomDataStruct.StreamBuffer, 'get_size', nil)");
}

// The constructor hook's receiver, and the writer and view a script takes from it, outlive the
// buffer: all of them read as gone and using them is a Lua error, never the freed buffer (the
// address sanitizer would see a handle or a part that still pointed at it).
TEST_F(StreamBufferScriptTest, AConstructorHooksReceiverAndItsPartsOfAFreedBuffer) {
    // This has to be in place before the buffer is made. The hook receives the object while
    // make_shared is still constructing it, before a shared pointer to it has been returned, and
    // the parts taken here must still follow its lifetime.
    Run(R"(
        native.hotfix(native.CustomDataStruct.StreamBuffer, '.ctor', function(self)
          kept = self
          keptWriter = self.binaryWriter
          keptStream = keptWriter.BaseStream
        end)
    )");
    auto buffer = std::make_shared<CustomDataStruct::StreamBuffer>(16, true, true);
    Run("keptWriter:WriteInt(5)");
    // The kept writer works on the very buffer held in C++: one int moves its position to 4.
    EXPECT_EQ(buffer->Position(), 4) << "alive while the buffer is";
    EXPECT_EQ(Eval("keptStream.Position"), "4");
    EXPECT_EQ(Eval("kept:IsNull()"), "false");
    buffer.reset();
    EXPECT_EQ(Eval("kept:IsNull()"), "true");
    // Any error will do here and in the next two checks; "" would mean that the access went
    // through.
    EXPECT_NE(ErrorOf("return kept.size"), "");
    EXPECT_NE(ErrorOf("keptWriter:WriteInt(6)"), "");
    EXPECT_NE(ErrorOf("return keptStream.Position"), "");
    Run("native.hotfix(native.CustomDataStruct.StreamBuffer, '.ctor', nil)");
}

}  // namespace

namespace {

// One buffer recycled twice would be handed to the next two GetStream calls; a writer kept past
// the recycle would write into the next owner's bytes.
TEST_F(StreamBufferScriptTest, ARecycledBufferIsPooledOnceAndItsOldWriterIsInert) {
    // After the double recycle two streams of the same size are requested, because a buffer pooled
    // twice would come back as both. `oldWriter` and `oldReader` belong to the earlier use of that
    // buffer and must fail even though it may be in use again as `a` or `b`.
    Run(R"(
        local P = native.CustomDataStruct.StreamBufferPool
        local sb = P.GetStream(24, true, true)
        oldWriter = sb.binaryWriter
        oldReader = sb.binaryReader
        P.RecycleStream(sb)
        P.RecycleStream(sb)
        a = P.GetStream(24, true, true)
        b = P.GetStream(24, true, true)
        same = rawequal(a, b) or a == b
        writeOk, writeErr = pcall(function() oldWriter:WriteInt(99) end)
        readOk = pcall(function() return oldReader:ReadInt32() end)
        fresh = hex(a:ToArray(0, 4)) .. ' / ' .. hex(b:ToArray(0, 4))
    )");
    EXPECT_EQ(Eval("same"), "false");
    EXPECT_TRUE(log.Contains("StreamBuffer recycled twice"));
    EXPECT_EQ(Eval("writeOk"), "false");
    EXPECT_EQ(Eval("readOk"), "false");
    // A write that got through would show 99 as 63 00 00 00 in one of the two.
    EXPECT_EQ(Eval("fresh"), "00 00 00 00 / 00 00 00 00");
}

}  // namespace

namespace {

// Hooks on the operations the pool calls may use the pool themselves: the pool must not hold
// its lock while it calls them.
TEST_F(StreamBufferScriptTest, HooksTheStreamPoolCallsMayUseThePool) {
    // The first line puts a 40-byte stream into the pool before the hooks exist, so the later
    // GetStream(40) reuses it and goes through SetOperate. Each hook asks the pool for another
    // stream on the same thread; with a non-recursive lock held, that would hang instead of
    // failing. Both hooks are taken off, by false in the table form, before the sizes are joined.
    Run(R"(
        local P = native.CustomDataStruct.StreamBufferPool
        local B = native.CustomDataStruct.StreamBuffer
        P.RecycleStream(P.GetStream(40, true, true))
        inner = {}
        native.hotfix(B, 'SetOperate', function(self, w, r) inner[#inner + 1] = P.GetStream(8, w, r).size end)
        native.hotfix(B, 'ClearBuffer', function(self) inner[#inner + 1] = P.GetStream(9, true, true).size end)
        local reused = P.GetStream(40, true, false)
        P.RecycleStream(reused)
        native.hotfix(B, {SetOperate = false, ClearBuffer = false})
        sizes = table.concat(inner, ' ')
    )");
    // One entry from each hook, SetOperate first; a nested request that triggered a hook again
    // would add more.
    EXPECT_EQ(Eval("sizes"), "8 9");
}

}  // namespace
