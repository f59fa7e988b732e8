// Stream buffers, the exact-size pools and the little-endian writer and reader. Sizes are chosen
// per test so that the process-wide pools do not carry arrays from one test into another.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/BinaryWriterExtentions.h"
#include "net/MemoryStream.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/StreamErrors.h"

using CustomDataStruct::BinaryReader;
using CustomDataStruct::BinaryWriter;
using CustomDataStruct::ByteArray;
using CustomDataStruct::Decimal;
using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;

namespace {

// Returns the what() text of a std::exception thrown by the callable, or the fixed text "(no
// failure)" when it returns normally, so one comparison checks both whether a call failed and with
// which message. Anything thrown that does not derive from std::exception passes through to the
// test framework.
template <class F>
std::string FailureText(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Also true for an empty array, so a caller that needs bytes to be present has to check the size
// separately.
bool AllZero(const ByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(StreamBufferTest, NonPositiveSizesFail) {
    // Zero is the boundary and -1 the first negative value; the constructor and both pool entry
    // points must refuse them with the same text.
    for (int size : {0, -1}) {
        EXPECT_EQ(FailureText([&] { StreamBuffer b(size, true, true); }), "expectedSize must > 0!");
        EXPECT_EQ(FailureText([&] { StreamBufferPool::GetStream(size, true, true); }), "expectedSize must > 0!");
        EXPECT_EQ(FailureText([&] { StreamBufferPool::GetBuffer(size); }), "expectedSize must > 0!");
    }
}

TEST(StreamBufferTest, FlagsDecideWhatIsHandedOut) {
    // The three strings are the FailureText results expected from asking for the view, the reader
    // and the writer.
    struct Case {
        bool canWrite, canRead;
        std::string view, reader, writer;
    };
    const std::string ok = "(no failure)";
    // The reader and the writer each depend on their own flag, while the view is refused only when
    // both flags are off.
    const std::vector<Case> cases = {
        {false, false, "The stream buffer can not read and can not write!", "The stream buffer can not read!",
         "The stream buffer can not write!"},
        {false, true, ok, ok, "The stream buffer can not write!"},
        {true, false, ok, "The stream buffer can not read!", ok},
        {true, true, ok, ok, ok},
    };
    for (const auto& c : cases) {
        StreamBuffer b(8, c.canWrite, c.canRead);
        SCOPED_TRACE(std::to_string(c.canWrite) + std::to_string(c.canRead));
        EXPECT_EQ(FailureText([&] { b.get_memStream(); }), c.view);
        EXPECT_EQ(FailureText([&] { b.get_binaryReader(); }), c.reader);
        EXPECT_EQ(FailureText([&] { b.get_binaryWriter(); }), c.writer);
    }
    // The view, reader and writer are made once and kept; the reader and the writer share the view.
    StreamBuffer b(8, true, true);
    EXPECT_EQ(b.get_binaryWriter(), b.get_binaryWriter());
    // The int32 moves the shared position from 0 to 4, so the reader's base stream and the buffer
    // itself must both report 4 although nothing was read.
    b.get_binaryWriter()->Write(std::int32_t{7});
    EXPECT_EQ(b.get_binaryReader()->BaseStream().Position(), 4);
    EXPECT_EQ(b.Position(), 4);
}

TEST(StreamBufferTest, RecycledStreamComesBackClearedRewoundWithNewFlags) {
    auto first = StreamBufferPool::GetStream(3001, true, true);
    // Writing -1 sets eight bytes to 0xFF and moves the position to 8, which gives the pool both
    // something to clear and something to rewind.
    first->get_binaryWriter()->Write(std::int64_t{-1});
    ASSERT_EQ(first->Position(), 8);
    // The counter is process-wide and may already hold streams of other tests, so only the
    // difference is checked.
    const int pooledBefore = StreamBufferPool::streamCount.load();
    // The test keeps its own reference in `first`, so that address cannot be reused by a new
    // allocation and the pointer comparison below proves identity.
    StreamBufferPool::RecycleStream(first);
    EXPECT_EQ(StreamBufferPool::streamCount.load(), pooledBefore + 1);

    // The flags differ from the first request on purpose: the recycled object must take the new
    // ones, not keep its old right to write.
    auto again = StreamBufferPool::GetStream(3001, false, true);
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(again->Position(), 0);
    EXPECT_TRUE(AllZero(again->GetBuffer()));
    EXPECT_FALSE(again->get_canWrite());
    EXPECT_TRUE(again->get_canRead());

    auto other = StreamBufferPool::GetStream(3001, true, true);
    EXPECT_NE(other.get(), first.get()) << "the pool held only one buffer of that size";

    // A null stream must be accepted without a failure. The count is read only after this call and
    // the disposal, so the last check concerns the disposed buffer alone.
    StreamBufferPool::RecycleStream(nullptr);
    again->Dispose();
    const int pooled = StreamBufferPool::streamCount.load();
    StreamBufferPool::RecycleStream(again);
    EXPECT_EQ(StreamBufferPool::streamCount.load(), pooled) << "a disposed buffer (size 0) is not pooled";
}

TEST(StreamBufferTest, ArraysArePooledByExactLengthAndZeroFilled) {
    ByteArray big(1024, 0xAB);
    // Moving a vector hands over its storage, so this address still identifies the array after it
    // has gone into the pool.
    const auto* bigData = big.data();
    StreamBufferPool::RecycleBuffer(std::move(big));

    // The pooled 1024-byte array would be large enough for 1000 bytes, but only an equal length
    // may match; otherwise callers would get an array of the wrong size.
    ByteArray smaller = StreamBufferPool::GetBuffer(1000);
    EXPECT_EQ(smaller.size(), 1000u);
    EXPECT_NE(smaller.data(), bigData);

    // The exact length gives the same storage back, with its 0xAB bytes cleared.
    ByteArray same = StreamBufferPool::GetBuffer(1024);
    EXPECT_EQ(same.data(), bigData);
    EXPECT_EQ(same.size(), 1024u);
    EXPECT_TRUE(AllZero(same)) << "an earlier packet's bytes must not show";

    const int pooled = StreamBufferPool::bufferCount.load();
    // An empty array has nothing to reuse, so recycling it must leave the counter alone.
    StreamBufferPool::RecycleBuffer(ByteArray());
    EXPECT_EQ(StreamBufferPool::bufferCount.load(), pooled);
}

// The cap holds per size: after a burst of one size, another size is still pooled.
TEST(StreamBufferTest, ArrayPoolStopsAtItsCapForEachSize) {
    const int burst = 7771, other = 7772;
    const int before = StreamBufferPool::bufferCount.load();
    // The loop offers 20 arrays more than the constant, so the cap is certainly reached.
    for (int i = 0; i < StreamBufferPool::BUFFER_POOL_SIZE + 20; ++i)
        StreamBufferPool::RecycleBuffer(ByteArray(burst, 1));
    // The pool admits one array more than BUFFER_POOL_SIZE. Of the BUFFER_POOL_SIZE + 20 offered,
    // 19 are therefore not kept.
    EXPECT_EQ(StreamBufferPool::bufferCount.load() - before, StreamBufferPool::BUFFER_POOL_SIZE + 1);

    ByteArray single(other, 1);
    const auto* singleData = single.data();
    StreamBufferPool::RecycleBuffer(std::move(single));
    EXPECT_EQ(StreamBufferPool::GetBuffer(other).data(), singleData) << "another size keeps its room";

    // Take back what this test pooled, so that later tests start below the cap.
    for (int i = 0; i <= StreamBufferPool::BUFFER_POOL_SIZE; ++i) StreamBufferPool::GetBuffer(burst);
    // The loop above runs BUFFER_POOL_SIZE + 1 times, equal to the growth measured earlier, and
    // the array of the other size was already taken out by its own check, so the counter is back
    // where it started.
    EXPECT_EQ(StreamBufferPool::bufferCount.load(), before);
}

TEST(StreamBufferTest, CopiesAndArraysCheckTheirRanges) {
    StreamBuffer b(10, true, true);
    // Storage holds 1 to 10, so a byte's value is its index plus one: offset 2 with length 5 must
    // give 3 to 7.
    for (int i = 0; i < 10; ++i) b.GetBuffer()[i] = static_cast<std::uint8_t>(i + 1);

    ByteArray part = b.ToArray(2, 5);
    EXPECT_EQ(part, (ByteArray{3, 4, 5, 6, 7}));
    // The overload that takes a stream sizes its array by the stream's storage, here 4 bytes.
    EXPECT_EQ(StreamBufferPool::GetBuffer(std::make_shared<StreamBuffer>(4, true, true)).size(), 4u);
    EXPECT_EQ(b.ToArray().size(), 10u) << "the whole storage, not the written part";

    // A range fits when no number is negative, srcOffset + length is at most 4 and dstOffset +
    // length is at most 10. So 6 + 4 = 10 just fits and 7 + 4 = 11 does not, while 1 + 4 = 5
    // overruns the source. A length of 0 is accepted even at both ends, with offsets 4 and 10.
    struct Case {
        int srcOffset, dstOffset, length;
        bool fits;
    };
    const std::vector<Case> cases = {
        {0, 0, 4, true},   {0, 6, 4, true},  {0, 7, 4, false},  {-1, 0, 1, false},
        {0, -1, 1, false}, {1, 0, 4, false}, {0, 0, -1, false}, {4, 10, 0, true},
    };
    const ByteArray src = {0xA1, 0xA2, 0xA3, 0xA4};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcOffset) + "," + std::to_string(c.dstOffset) + "," + std::to_string(c.length));
        StreamBuffer target(10, true, true);
        if (c.fits) {
            target.CopyFrom(src, c.srcOffset, c.dstOffset, c.length);
            // The length is tested first because the empty copy has offsets 4 and 10, which would
            // index past the end of both arrays.
            EXPECT_TRUE(c.length == 0 || target.GetBuffer()[c.dstOffset] == src[c.srcOffset]);
        } else {
            // The range check has to come before the first byte is copied: a refused copy leaves
            // the target all zero.
            EXPECT_THROW(target.CopyFrom(src, c.srcOffset, c.dstOffset, c.length), std::out_of_range);
            EXPECT_TRUE(AllZero(target.GetBuffer()));
        }
        // The same ranges read the other way: storage of 4 bytes into a 10-byte array.
        StreamBuffer source(4, true, true);
        // The source is filled with non-zero bytes so that a partly executed CopyTo would show in
        // the zeroed destination.
        source.CopyFrom(src, 0, 0, 4);
        ByteArray dst(10, 0);
        if (c.fits) {
            source.CopyTo(dst, c.srcOffset, c.dstOffset, c.length);
        } else {
            EXPECT_THROW(source.CopyTo(dst, c.srcOffset, c.dstOffset, c.length), std::out_of_range);
            EXPECT_TRUE(AllZero(dst));
        }
    }
    // 8 + 3 = 11 runs past the 10 bytes of storage, and a negative start is refused even though
    // the length would fit.
    EXPECT_THROW(b.ToArray(8, 3), std::out_of_range);
    EXPECT_THROW(b.ToArray(-1, 2), std::out_of_range);
}

TEST(StreamBufferTest, DeepCopyIsPooledAndEmptyStaysEmpty) {
    // GetBuffer refuses a size of 0, so an empty array needs its own answer here: an empty copy
    // and no failure.
    EXPECT_TRUE(StreamBufferPool::DeepCopy(ByteArray()).empty());
    ByteArray pooled(3003, 0);
    const auto* data = pooled.data();
    // Plants one array of exactly this length in the pool. If the copy comes back at the same
    // address, DeepCopy took its storage from there; the contents differ (0 against 9), so
    // equality also proves that the bytes were copied.
    StreamBufferPool::RecycleBuffer(std::move(pooled));
    ByteArray original(3003, 9);
    ByteArray copy = StreamBufferPool::DeepCopy(original);
    EXPECT_EQ(copy.data(), data);
    EXPECT_EQ(copy, original);
}

TEST(StreamBufferTest, PositionResetAndClear) {
    StreamBuffer b(6, true, true);
    b.SetPosition(4);
    // Two bytes from position 4 end at 6, the size of the storage, so a write that fills the
    // buffer exactly is accepted.
    b.get_binaryWriter()->Write(std::uint16_t{0xBEEF});
    EXPECT_EQ(b.Position(), 6);
    // Clearing and rewinding are separate steps: ClearBuffer zeroes the bytes only, and
    // ResetStream moves the position. Reusing a buffer from its start needs both.
    b.ClearBuffer();
    EXPECT_EQ(b.Position(), 6) << "clearing keeps the position";
    EXPECT_TRUE(AllZero(b.GetBuffer()));
    b.ResetStream();
    EXPECT_EQ(b.Position(), 0);
    EXPECT_THROW(b.SetPosition(-1), std::out_of_range);
}

// Runs `write` on a new buffer and returns just the bytes up to the final position, without the
// unused rest of the storage. `size` has to be large enough for everything written, or the writer
// throws StreamFullError through this helper.
ByteArray Written(int size, const std::function<void(BinaryWriter&)>& write) {
    StreamBuffer b(size, true, true);
    write(*b.get_binaryWriter());
    return b.ToArray(0, static_cast<int>(b.Position()));
}

TEST(StreamBufferTest, TypedWritesProduceTheirBytes) {
    using W = BinaryWriterExtentions;
    // `bytes` is the whole expected output, so a stray prefix or padding byte fails the case as
    // well.
    struct Case {
        const char* name;
        std::function<void(BinaryWriter&)> write;
        ByteArray bytes;
    };
    // Numbers go out with the low byte first: 0x1234 becomes 34 12. A decimal is its three 32-bit
    // parts followed by a word with the scale in its third byte and the sign in the top bit of its
    // fourth, hence 5, 0x80. Characters are written as UTF-8, and a lone surrogate becomes EF BF
    // BD, the encoding of U+FFFD. Strings get a prefix that counts bytes, not characters, so one
    // two-byte character has the prefix 2.
    const std::vector<Case> cases = {
        {"bool true", [](BinaryWriter& w) { W::WriteBool(w, true); }, {1}},
        {"bool false", [](BinaryWriter& w) { W::WriteBool(w, false); }, {0}},
        {"byte", [](BinaryWriter& w) { W::WriteByte(w, 0xFE); }, {0xFE}},
        {"sbyte", [](BinaryWriter& w) { W::WriteSbyte(w, -2); }, {0xFE}},
        {"short", [](BinaryWriter& w) { W::WriteShort(w, -2); }, {0xFE, 0xFF}},
        {"ushort", [](BinaryWriter& w) { W::WriteUShort(w, 0x1234); }, {0x34, 0x12}},
        {"int 1", [](BinaryWriter& w) { W::WriteInt(w, 1); }, {1, 0, 0, 0}},
        {"int -2", [](BinaryWriter& w) { W::WriteInt(w, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint", [](BinaryWriter& w) { W::WriteUInt(w, 0x01020304u); }, {4, 3, 2, 1}},
        {"long", [](BinaryWriter& w) { W::WriteLong(w, -1); }, ByteArray(8, 0xFF)},
        {"ulong", [](BinaryWriter& w) { W::WriteULong(w, 0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", [](BinaryWriter& w) { W::WriteFloat(w, 1.0f); }, {0, 0, 0x80, 0x3F}},
        {"double", [](BinaryWriter& w) { W::WriteDouble(w, -2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"decimal -0.00001 x (1,2,3)",
         [](BinaryWriter& w) { W::WriteDecimal(w, Decimal::FromParts(1, 2, 3, true, 5)); },
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 5, 0x80}},
        {"char ascii", [](BinaryWriter& w) { W::WriteChar(w, U'A'); }, {0x41}},
        {"char 2 bytes", [](BinaryWriter& w) { W::WriteChar(w, U'\u00E9'); }, {0xC3, 0xA9}},
        {"char 3 bytes", [](BinaryWriter& w) { W::WriteChar(w, U'\u4E2D'); }, {0xE4, 0xB8, 0xAD}},
        {"char 4 bytes", [](BinaryWriter& w) { W::WriteChar(w, U'\U0001F600'); }, {0xF0, 0x9F, 0x98, 0x80}},
        {"char surrogate", [](BinaryWriter& w) { W::WriteChar(w, static_cast<char32_t>(0xD800)); }, {0xEF, 0xBF, 0xBD}},
        {"chars", [](BinaryWriter& w) { W::WriteChars(w, U"a\u00E9"); }, {0x61, 0xC3, 0xA9}},
        {"chars part", [](BinaryWriter& w) { W::WriteChars(w, U"abcd", 1, 2); }, {0x62, 0x63}},
        {"buffer",
         [](BinaryWriter& w) {
             // Raw bytes carry no length prefix, so whoever reads them has to know the count from
             // elsewhere.
             W::WriteBuffer(w, ByteArray{9, 8, 7});
         },
         {9, 8, 7}},
        {"buffer part",
         [](BinaryWriter& w) {
             // The arguments after the array are offset and count: from 9, 8, 7, offset 1 and
             // count 2 select 8, 7.
             W::WriteBuffer(w, ByteArray{9, 8, 7}, 1, 2);
         },
         {8, 7}},
        {"string abc", [](BinaryWriter& w) { W::WriteString(w, "abc"); }, {3, 97, 98, 99}},
        {"string empty", [](BinaryWriter& w) { W::WriteString(w, ""); }, {0}},
        {"string utf8", [](BinaryWriter& w) { W::WriteString(w, "\xC3\xA9"); }, {2, 0xC3, 0xA9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(64, c.write), c.bytes) << c.name;
    }
}

TEST(StreamBufferTest, LongStringsCarryAMultiByteLengthPrefix) {
    struct Case {
        std::size_t length;
        ByteArray prefix;
    };
    // The prefix holds seven bits per byte, lowest first, and a set top bit means another byte
    // follows. 127 still fits in one byte. 200 leaves 72 in its low seven bits, which with the top
    // bit is 200 again, followed by 200 >> 7 = 1. 16384 is 1 << 14 and needs three bytes.
    for (const auto& c : std::vector<Case>{{127, {127}}, {128, {0x80, 1}}, {200, {200, 1}}, {16384, {0x80, 0x80, 1}}}) {
        const std::string s(c.length, 'x');
        // 20000 bytes leave room for the longest case, 16384 characters and a 3-byte prefix.
        ByteArray bytes = Written(20000, [&](BinaryWriter& w) { BinaryWriterExtentions::WriteString(w, s); });
        // This has to stop the test on a mismatch, because std::equal below reads as many bytes as
        // the prefix has without checking that they exist.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;

        StreamBuffer b(20000, true, true);
        b.CopyFrom(bytes, 0, 0, static_cast<int>(bytes.size()));
        EXPECT_EQ(b.get_binaryReader()->ReadString(), s);
    }
}

TEST(StreamBufferTest, ReaderReadsBackEveryKind) {
    using W = BinaryWriterExtentions;
    // The writes below take 77 bytes in all. Many values lie where a wrong width or sign shows:
    // 200 read as a signed byte would be -56, and 60000 read as a signed short would be -5536.
    StreamBuffer b(256, true, true);
    BinaryWriter& w = *b.get_binaryWriter();
    W::WriteBool(w, true);
    W::WriteByte(w, 200);
    W::WriteSbyte(w, -100);
    W::WriteShort(w, -30000);
    W::WriteUShort(w, 60000);
    W::WriteInt(w, -2000000000);
    W::WriteUInt(w, 4000000000u);
    W::WriteLong(w, -9000000000000000000ll);
    W::WriteULong(w, 18000000000000000000ull);
    W::WriteFloat(w, 3.5f);
    W::WriteDouble(w, -1e300);
    W::WriteDecimal(w, Decimal::FromParts(123456789, 1, 0, true, 4));
    W::WriteChar(w, U'\u4E2D');
    W::WriteChars(w, U"x\U0001F600");
    W::WriteString(w, "h\xC3\xA9llo");
    W::WriteBuffer(w, ByteArray{1, 2, 3});

    // Reader and writer share one position, so without this rewind the reader would start behind
    // the last byte written.
    b.ResetStream();
    // The stream holds no type marks. The reads must follow the order of the writes exactly, since
    // one read of a different width shifts all that come after it.
    BinaryReader& r = *b.get_binaryReader();
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_EQ(r.ReadSByte(), -100);
    EXPECT_EQ(r.ReadInt16(), -30000);
    EXPECT_EQ(r.ReadUInt16(), 60000);
    EXPECT_EQ(r.ReadInt32(), -2000000000);
    EXPECT_EQ(r.ReadUInt32(), 4000000000u);
    EXPECT_EQ(r.ReadInt64(), -9000000000000000000ll);
    EXPECT_EQ(r.ReadUInt64(), 18000000000000000000ull);
    // Exact comparison is right for the floating-point values, because their bits are stored and
    // loaded without any arithmetic.
    EXPECT_EQ(r.ReadSingle(), 3.5f);
    EXPECT_EQ(r.ReadDouble(), -1e300);
    EXPECT_EQ(r.ReadDecimal(), Decimal::FromParts(123456789, 1, 0, true, 4));
    EXPECT_EQ(r.ReadChar(), U'\u4E2D');
    // The count is in characters, not bytes: these two take one byte and four.
    EXPECT_EQ(r.ReadChars(2), U"x\U0001F600");
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(r.ReadBytes(3), (ByteArray{1, 2, 3}));
}

TEST(StreamBufferTest, ReaderFailuresLeaveThePositionAlone) {
    struct Case {
        const char* name;
        ByteArray content;  // the whole storage
        std::function<void(BinaryReader&)> read;
        std::string failure;
    };
    const std::string eos = "Unable to read beyond the end of the stream.";
    // The string cases fail at different stages. {5, 'a', 'b'} has a valid prefix but only two of
    // five bytes. Six prefix bytes fail because the fifth still announces another. FF FF FF FF 0F
    // gives 28 + 4 set bits, which is -1 as a 32-bit length. A decimal scale may be 28 at most, so
    // 29 is refused although all 16 bytes are there.
    const std::vector<Case> cases = {
        {"int32 with 3 bytes", {1, 2, 3}, [](BinaryReader& r) { r.ReadInt32(); }, eos},
        {"decimal with 15 bytes", ByteArray(15, 0), [](BinaryReader& r) { r.ReadDecimal(); }, eos},
        {"decimal with a scale of 29",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 0},
         [](BinaryReader& r) { r.ReadDecimal(); },
         "Decimal constructor requires an array or span of four valid decimal bytes."},
        {"string longer than the storage", {5, 'a', 'b'}, [](BinaryReader& r) { r.ReadString(); }, eos},
        {"length prefix cut off", {0x80}, [](BinaryReader& r) { r.ReadString(); }, eos},
        {"length prefix of six bytes",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         [](BinaryReader& r) { r.ReadString(); },
         "Too many bytes in what should have been a 7-bit encoded integer."},
        {"negative length",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
         [](BinaryReader& r) { r.ReadString(); },
         "BinaryReader encountered an invalid string length."},
        {"char cut off", {0xE4, 0xB8}, [](BinaryReader& r) { r.ReadChar(); }, eos},
        {"bytes past the end", {1, 2}, [](BinaryReader& r) { r.ReadBytes(3); }, eos},
        {"chars past the end", {'A', 'B'}, [](BinaryReader& r) { r.ReadChars(3); }, eos},
        {"chars cut off", {'A', 0xE4, 0xB8}, [](BinaryReader& r) { r.ReadChars(2); }, eos},
    };
    for (const auto& c : cases) {
        // The storage is exactly as long as the content, so the end of the stream lies right
        // behind it. CopyFrom fills it although writing is switched off, as that flag governs the
        // writer and not direct copies.
        StreamBuffer b(static_cast<int>(c.content.size()), false, true);
        b.CopyFrom(c.content, 0, 0, static_cast<int>(c.content.size()));
        EXPECT_EQ(FailureText([&] { c.read(*b.get_binaryReader()); }), c.failure) << c.name;
        // A failed read goes back to where it began, even after it has consumed a prefix or a
        // complete character: with 'A', E4, B8 the position is 0, not 1.
        EXPECT_EQ(b.Position(), 0) << c.name;
    }
}

TEST(StreamBufferTest, MalformedCharactersReadAsReplacement) {
    StreamBuffer b(4, true, true);
    // FF can never start a UTF-8 sequence, and C3 needs a continuation byte, which 0x41 is not.
    // Each bad byte is consumed alone, so 'A' is kept as a character of its own and four bytes
    // give four characters.
    b.CopyFrom(ByteArray{0xFF, 0xC3, 0x41, 0x42}, 0, 0, 4);
    BinaryReader& r = *b.get_binaryReader();
    EXPECT_EQ(r.ReadChar(), U'\uFFFD');
    EXPECT_EQ(r.ReadChar(), U'\uFFFD') << "a lead byte followed by no continuation";
    EXPECT_EQ(r.ReadChar(), U'A');
    EXPECT_EQ(r.ReadChar(), U'B');
    b.SetPosition(2);
    EXPECT_EQ(r.ReadChars(2), U"AB");
}

TEST(StreamBufferTest, WritesThatDoNotFitWriteNothing) {
    using W = BinaryWriterExtentions;
    // Each write needs more than the three bytes that are free: 4 for the int, 1 + 3 for the
    // string, 2 + 3 for the characters, 4 for the array and 16 for the decimal. The string's
    // prefix and the first two characters would fit on their own, so a writer that checked room
    // piece by piece would leave bytes behind.
    const std::vector<std::function<void(BinaryWriter&)>> writes = {
        [](BinaryWriter& w) { W::WriteInt(w, -1); },
        [](BinaryWriter& w) { W::WriteString(w, "abc"); },
        [](BinaryWriter& w) { W::WriteChars(w, U"ab\u4E2D"); },
        [](BinaryWriter& w) { W::WriteBuffer(w, ByteArray(4, 0xFF)); },
        [](BinaryWriter& w) { W::WriteDecimal(w, Decimal::FromInt64(-1)); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        StreamBuffer b(5, true, false);
        // Starting at 2 of 5 leaves three bytes free and lets the test tell an unchanged position
        // from one reset to 0.
        b.SetPosition(2);
        EXPECT_THROW(writes[i](*b.get_binaryWriter()), CustomDataStruct::StreamFullError) << i;
        EXPECT_EQ(b.Position(), 2) << i;
        EXPECT_TRUE(AllZero(b.GetBuffer())) << i;
    }
    StreamBuffer b(5, true, false);
    // Here the two requested elements would fit the stream, but the source is too short: 2 + 2
    // exceeds 3 and 1 + 2 exceeds 2. A bad source range is therefore out_of_range, not
    // StreamFullError.
    EXPECT_THROW(W::WriteBuffer(*b.get_binaryWriter(), ByteArray(3, 1), 2, 2), std::out_of_range);
    EXPECT_THROW(W::WriteChars(*b.get_binaryWriter(), U"ab", 1, 2), std::out_of_range);
}

TEST(StreamBufferTest, DisposeClosesTheViewReaderAndWriter) {
    StreamBuffer b(8, true, true);
    // The writer is requested first so that disposal has one to close. The pointer is not used
    // afterwards; the check below asks the buffer for its writer again.
    BinaryWriter* w = b.get_binaryWriter();
    ASSERT_NE(w, nullptr);
    b.Dispose();
    EXPECT_EQ(b.get_size(), 0);
    EXPECT_THROW(BinaryWriterExtentions::WriteInt(*b.get_binaryWriter(), 1), CustomDataStruct::StreamFullError)
        << "a new writer over the forgotten storage has no room";
}

// Threads share the pools; every array taken must arrive zero-filled whatever the others wrote.
TEST(StreamBufferTest, PoolsAreSharedSafelyBetweenThreads) {
    std::atomic<int> dirty{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while the thread runs. `dirty` is
        // shared by reference and outlives the threads, which are joined before it is read.
        threads.emplace_back([t, &dirty] {
            for (int i = 0; i < 2000; ++i) {
                // Three array lengths and two stream sizes for four threads make them compete for
                // the same few pool entries.
                ByteArray b = StreamBufferPool::GetBuffer(3100 + (i % 3));
                if (!AllZero(b)) dirty.fetch_add(1);
                // The fill value is 1 to 4 and never 0, so an array that was not cleared is
                // recognised by whichever thread gets it next.
                std::fill(b.begin(), b.end(), static_cast<std::uint8_t>(t + 1));
                StreamBufferPool::RecycleBuffer(std::move(b));
                auto s = StreamBufferPool::GetStream(3200 + (i % 2), true, true);
                if (!AllZero(s->GetBuffer()) || s->Position() != 0) dirty.fetch_add(1);
                // Sends the stream back with a non-zero byte and position 4, so the next taker
                // checks both the clearing and the rewinding.
                BinaryWriterExtentions::WriteInt(*s->get_binaryWriter(), t + 1);
                StreamBufferPool::RecycleStream(std::move(s));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(dirty.load(), 0);
}

TEST(StreamBufferTest, EveryGetBufferOverloadHasItsSlot) {
    // The number in a slot name counts the overloads of one method from 0, so the three GetBuffer
    // overloads need 0, 1 and 2. Only the presence of names is checked; further slots do not fail
    // the test.
    const auto names = binding::HookRegistry::SlotNames("CustomDataStruct.StreamBufferPool");
    for (const char* name : {"__Hotfix0_GetBuffer", "__Hotfix1_GetBuffer", "__Hotfix2_GetBuffer", "__Hotfix0_GetStream",
                             "__Hotfix0_RecycleBuffer", "__Hotfix0_DeepCopy"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    const auto bufferNames = binding::HookRegistry::SlotNames("CustomDataStruct.StreamBuffer");
    // The constructor's slot has a pattern of its own, and the two ToArray overloads are numbered
    // like those of the pool.
    for (const char* name : {"_c__Hotfix0_ctor", "__Hotfix0_ToArray", "__Hotfix1_ToArray", "__Hotfix0_get_size",
                             "__Hotfix0_get_binaryWriter", "__Hotfix0_Dispose"}) {
        EXPECT_NE(std::find(bufferNames.begin(), bufferNames.end(), name), bufferNames.end()) << name;
    }
}

TEST(StreamBufferTest, HookReplacesEveryGetBufferOverloadAndClearsAgain) {
    binding::LuaEnv env;
    std::string err;
    // One hotfix call by method name covers the three pool overloads. The class name keeps it
    // apart from StreamBuffer's own GetBuffer, which gets a different function here.
    ASSERT_TRUE(env.DoString(R"(
        native.hotfix("CustomDataStruct.StreamBufferPool", "GetBuffer", function(...) return "hooked" end)
        native.hotfix("CustomDataStruct.StreamBuffer", "GetBuffer", function(self) return "own" end)
    )",
                             "hook", &err))
        << err;
    // The string returned by the Lua function arrives as its bytes, one array element for each
    // character.
    const ByteArray hooked = {'h', 'o', 'o', 'k', 'e', 'd'};
    auto stream = std::make_shared<StreamBuffer>(4, true, true);
    EXPECT_EQ(StreamBufferPool::GetBuffer(3), hooked);
    EXPECT_EQ(StreamBufferPool::GetBuffer(stream), hooked);
    EXPECT_EQ(StreamBufferPool::GetBuffer(stream, 0, 2), hooked);
    // The stream has 4 bytes of storage, so these three bytes can only come from the Lua function.
    EXPECT_EQ(stream->GetBuffer(), (ByteArray{'o', 'w', 'n'}));

    // Passing nil removes the hook, again for the overloads together.
    ASSERT_TRUE(env.DoString(R"(
        native.hotfix("CustomDataStruct.StreamBufferPool", "GetBuffer", nil)
        native.hotfix("CustomDataStruct.StreamBuffer", "GetBuffer", nil)
    )",
                             "clear", &err))
        << err;
    // The sizes tell the native results from the hooked ones: 3, 2 and 4 bytes, where the hooks
    // gave 6 and 3.
    EXPECT_EQ(StreamBufferPool::GetBuffer(3).size(), 3u);
    EXPECT_EQ(StreamBufferPool::GetBuffer(stream, 0, 2).size(), 2u);
    EXPECT_EQ(stream->GetBuffer().size(), 4u);
    // The registry is shared by the whole process, so it is emptied here to keep hooks from
    // reaching later tests.
    binding::HookRegistry::ClearAll();
}

}  // namespace
