// Lua registration of the networking classes: the TCP client, stream buffers and their pool, and
// the typed writes and reads of a stream buffer's writer and reader.
//
// Byte arrays cross as Lua strings (packets, messages, copies). A stream buffer's view, reader and
// writer reach Lua as small handles that keep the buffer alive and refuse to run once the buffer
// was disposed (its view, reader and writer are gone then), so a script that holds a writer past
// Dispose gets an error instead of touching freed memory.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "binding/Class.h"
#include "binding/Invoke.h"
#include "binding/ObjectHandle.h"
#include "lua/LuaPrivateFields.h"
#include "lua/ScriptMemoryStream.h"
#include "lua/ShellRegistration.h"
#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/BinaryWriterExtentions.h"
#include "net/MemoryStream.h"
#include "net/NetworkBase.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/StreamErrors.h"
#include "net/TcpNetwork.h"
#include "net/Utf8.h"

using CustomDataStruct::BinaryReader;
using CustomDataStruct::BinaryWriter;
using CustomDataStruct::ByteArray;
using CustomDataStruct::Decimal;
using CustomDataStruct::MemoryStream;
using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;

// The connection settings the client's operations read, under the names scripts know them by.
template <>
void LuaPrivateFields::Register(binding::Class<Networks::TcpNetwork>& cls) {
    using N = Networks::NetworkBase;
    cls.Private()
        .ReadField("mIp", &N::mIp)
        .ReadField("mPort", &N::mPort)
        .ReadField("mMaxBytesOnceSent", &N::mMaxBytesOnceSent)
        .ReadField("mMaxReceiveBuffer", &N::mMaxReceiveBuffer);
}

namespace {

// A part of a stream buffer (its view, reader or writer) as Lua holds it. `owner` keeps the buffer
// alive when the script got the buffer through a shared handle; it is empty when the buffer was
// lent (the receiver of a hook call), and then `life`, the buffer's liveness record, tells
// whether the buffer is still there. A reader or writer a script made over a memory stream of
// its own holds that stream in `script` and the reader or writer itself in `own` instead.
// `closed` is set by the handle's Close.
template <class P>
struct BufferPart {
    std::shared_ptr<StreamBuffer> owner;
    std::weak_ptr<const void> life;
    StreamBuffer* buffer = nullptr;
    P* part = nullptr;
    std::uint64_t lease = 0;
    std::shared_ptr<ScriptMemoryStream> script;
    std::shared_ptr<P> own;
    bool closed = false;

    P& Get() const {
        if (closed) throw CustomDataStruct::StreamClosedError();
        if (script) {
            if (script->IsClosed()) throw CustomDataStruct::StreamClosedError();
            return *part;
        }
        // A freed buffer is gone with its part; a disposed one has forgotten its storage (a live
        // one has at least one byte) and has destroyed the part; a recycled one belongs to its
        // next owner.
        if (!buffer || life.expired() || buffer->get_size() == 0 || buffer->Lease() != lease)
            throw CustomDataStruct::StreamClosedError();
        return *part;
    }
};

struct LuaMemoryStream : BufferPart<MemoryStream> {};
struct LuaBinaryWriter : BufferPart<BinaryWriter> {};
struct LuaBinaryReader : BufferPart<BinaryReader> {};

// The stream buffer at `idx` with its owner when the handle shares one.
std::pair<StreamBuffer*, std::shared_ptr<StreamBuffer>> BufferArg(lua_State* L, int idx) {
    StreamBuffer* buffer = binding::Convert<StreamBuffer*>::Get(L, idx);
    if (!buffer)
        throw binding::ConversionError("bad self (CustomDataStruct.StreamBuffer expected, got nil; call it with ':')");
    std::shared_ptr<StreamBuffer> owner;
    if (binding::ObjectHandle* h = binding::ToHandle(L, idx); h && h->strong) {
        owner = std::shared_ptr<StreamBuffer>(h->strong, buffer);
    } else if (h && h->isWeakShared) {
        owner = std::shared_ptr<StreamBuffer>(h->owner.lock(), buffer);
    }
    return {buffer, std::move(owner)};
}

template <class W>
W MakePart(lua_State* L, decltype(std::declval<W>().part) (StreamBuffer::*get)()) {
    auto [buffer, owner] = BufferArg(L, 1);
    W w;
    w.part = (buffer->*get)();
    w.buffer = buffer;
    w.life = buffer->LivenessRecord();
    w.lease = buffer->Lease();
    w.owner = std::move(owner);
    return w;
}

// A read property of StreamBuffer that needs the handle itself (to share the buffer's ownership).
template <class W>
binding::Candidate PartGetter(decltype(std::declval<W>().part) (StreamBuffer::*get)()) {
    binding::Candidate c;
    c.arity = 1;
    c.receiver = true;
    c.matches = [](lua_State* L, int argc) { return argc == 1 && binding::Convert<StreamBuffer*>::Is(L, 1); };
    c.invoke = [get](lua_State* L) {
        binding::Convert<std::shared_ptr<W>>::Push(L, std::make_shared<W>(MakePart<W>(L, get)));
        return 1;
    };
    return c;
}

std::u32string CodePoints(const std::vector<std::uint32_t>& points) {
    return std::u32string(points.begin(), points.end());
}

char32_t SingleChar(const std::string& text) {
    const std::u32string chars = CustomDataStruct::Utf8::DecodeString(text);
    if (chars.size() != 1) throw std::invalid_argument("a string of one character expected");
    return chars[0];
}

// Decimals. Lua has no decimal type: an integer converts exactly, a float by its 15 significant
// digits (as a decimal made from a double is), and a string holding a decimal number exactly.
Decimal DecimalArg(lua_State* L, int idx) {
    if (lua_isinteger(L, idx)) return Decimal::FromInt64(lua_tointeger(L, idx));
    if (lua_type(L, idx) == LUA_TNUMBER) {
        return Decimal::FromDouble(lua_tonumber(L, idx));
    }
    if (lua_type(L, idx) == LUA_TSTRING) return Decimal::Parse(lua_tostring(L, idx));
    throw binding::ConversionError("bad argument #1 (number or decimal string expected, got " +
                                   std::string(luaL_typename(L, idx)) + ")");
}

// WriteDecimal(writer, value): a candidate of its own, since the value's Lua type decides the
// conversion. `first` is the index of the writer (1 as a method, 1 as a static taking it first).
binding::Candidate WriteDecimalCandidate(bool receiver) {
    binding::Candidate c;
    c.arity = 2;
    c.receiver = receiver;
    c.matches = [](lua_State* L, int argc) {
        return argc == 2 && binding::Convert<LuaBinaryWriter*>::Is(L, 1) && !lua_isnoneornil(L, 1) &&
               (lua_type(L, 2) == LUA_TNUMBER || lua_type(L, 2) == LUA_TSTRING);
    };
    c.invoke = [](lua_State* L) {
        LuaBinaryWriter* w = binding::Convert<LuaBinaryWriter*>::Get(L, 1);
        const Decimal d = DecimalArg(L, 2);
        BinaryWriterExtentions::WriteDecimal(w->Get(), d);
        return 0;
    };
    return c;
}

// The typed writes, once as operations of the writer and once as statics of
// BinaryWriterExtentions taking the writer first.
template <bool asMethods, class C>
void AddWrites(C& cls) {
    using E = BinaryWriterExtentions;
    using W = LuaBinaryWriter;
    auto def = [&](const char* name, auto... fns) {
        if constexpr (asMethods) cls.Method(name, fns...);
        else cls.StaticMethod(name, fns...);
    };
    def("WriteBool", [](W& w, bool v) { E::WriteBool(w.Get(), v); });
    def("WriteByte", [](W& w, std::uint8_t v) { E::WriteByte(w.Get(), v); });
    def("WriteSbyte", [](W& w, std::int8_t v) { E::WriteSbyte(w.Get(), v); });
    def("WriteShort", [](W& w, std::int16_t v) { E::WriteShort(w.Get(), v); });
    def("WriteUShort", [](W& w, std::uint16_t v) { E::WriteUShort(w.Get(), v); });
    def("WriteInt", [](W& w, std::int32_t v) { E::WriteInt(w.Get(), v); });
    def("WriteUInt", [](W& w, std::uint32_t v) { E::WriteUInt(w.Get(), v); });
    def("WriteLong", [](W& w, std::int64_t v) { E::WriteLong(w.Get(), v); });
    def("WriteULong", [](W& w, std::uint64_t v) { E::WriteULong(w.Get(), v); });
    def("WriteFloat", [](W& w, float v) { E::WriteFloat(w.Get(), v); });
    def("WriteDouble", [](W& w, double v) { E::WriteDouble(w.Get(), v); });
    def(
        "WriteChar", [](W& w, const std::string& c) { E::WriteChar(w.Get(), SingleChar(c)); },
        [](W& w, std::uint32_t c) { E::WriteChar(w.Get(), static_cast<char32_t>(c)); });
    def(
        "WriteChars",
        [](W& w, const std::string& s) { E::WriteChars(w.Get(), CustomDataStruct::Utf8::DecodeString(s)); },
        [](W& w, const std::vector<std::uint32_t>& s) { E::WriteChars(w.Get(), CodePoints(s)); },
        [](W& w, const std::string& s, int index, int count) {
            E::WriteChars(w.Get(), CustomDataStruct::Utf8::DecodeString(s), index, count);
        },
        [](W& w, const std::vector<std::uint32_t>& s, int index, int count) {
            E::WriteChars(w.Get(), CodePoints(s), index, count);
        });
    def(
        "WriteBuffer", [](W& w, const ByteArray& bytes) { E::WriteBuffer(w.Get(), bytes); },
        [](W& w, const ByteArray& bytes, int index, int count) { E::WriteBuffer(w.Get(), bytes, index, count); });
    def("WriteString", [](W& w, const std::string& s) { E::WriteString(w.Get(), s); });
    if constexpr (asMethods) {
        // The writer's own names for the same encodings, matching the reader's.
        def("WriteBoolean", [](W& w, bool v) { E::WriteBool(w.Get(), v); });
        def("WriteSByte", [](W& w, std::int8_t v) { E::WriteSbyte(w.Get(), v); });
        def("WriteInt16", [](W& w, std::int16_t v) { E::WriteShort(w.Get(), v); });
        def("WriteUInt16", [](W& w, std::uint16_t v) { E::WriteUShort(w.Get(), v); });
        def("WriteInt32", [](W& w, std::int32_t v) { E::WriteInt(w.Get(), v); });
        def("WriteUInt32", [](W& w, std::uint32_t v) { E::WriteUInt(w.Get(), v); });
        def("WriteInt64", [](W& w, std::int64_t v) { E::WriteLong(w.Get(), v); });
        def("WriteUInt64", [](W& w, std::uint64_t v) { E::WriteULong(w.Get(), v); });
        def("WriteSingle", [](W& w, float v) { E::WriteFloat(w.Get(), v); });
        def(
            "WriteBytes", [](W& w, const ByteArray& bytes) { E::WriteBuffer(w.Get(), bytes); },
            [](W& w, const ByteArray& bytes, int index, int count) { E::WriteBuffer(w.Get(), bytes, index, count); });
    }
}

struct ExtentionsFacade {};

template <class P>
std::shared_ptr<LuaMemoryStream> StreamOf(const BufferPart<P>& part) {
    auto s = std::make_shared<LuaMemoryStream>();
    s->owner = part.owner;
    s->life = part.life;
    s->buffer = part.buffer;
    s->lease = part.lease;
    s->part = &part.Get().BaseStream();
    return s;
}

// The stream a script hands to a reader or writer: one it made, or a stream buffer's view.
struct StreamArg {
    std::shared_ptr<ScriptMemoryStream> script;
    std::shared_ptr<LuaMemoryStream> view;
};

StreamArg StreamArgAt(lua_State* L, int idx) {
    StreamArg arg;
    if (binding::ToHandle(L, idx) && binding::Convert<std::shared_ptr<ScriptMemoryStream>>::Is(L, idx))
        arg.script = binding::Convert<std::shared_ptr<ScriptMemoryStream>>::Get(L, idx);
    else if (binding::ToHandle(L, idx) && binding::Convert<std::shared_ptr<LuaMemoryStream>>::Is(L, idx))
        arg.view = binding::Convert<std::shared_ptr<LuaMemoryStream>>::Get(L, idx);
    if (!arg.script && !arg.view)
        throw binding::ConversionError(std::string("bad argument #1 (System.IO.MemoryStream expected, got ") +
                                       luaL_typename(L, idx) + ")");
    return arg;
}

// native.System.IO.BinaryWriter(stream) / BinaryReader(stream): a reader or writer of its own
// over the stream, as the runtime makes one. A closed stream, or one that cannot be written
// (for a writer), is refused.
template <class W>
binding::Candidate PartConstructor() {
    binding::Candidate c;
    c.arity = 1;
    c.matches = [](lua_State*, int argc) { return argc == 1; };
    c.invoke = [](lua_State* L) {
        using P = std::remove_pointer_t<decltype(std::declval<W>().part)>;
        constexpr bool writer = std::is_same_v<P, BinaryWriter>;
        StreamArg arg = StreamArgAt(L, 1);
        auto w = std::make_shared<W>();
        if (arg.script) {
            const bool usable = writer ? arg.script->CanWrite() : arg.script->CanRead();
            if (!usable) throw std::invalid_argument(writer ? "Stream was not writable." : "Stream was not readable.");
            w->script = arg.script;
            w->own = std::make_shared<P>(arg.script->View());
        } else {
            w->owner = arg.view->owner;
            w->life = arg.view->life;
            w->buffer = arg.view->buffer;
            w->lease = arg.view->lease;
            w->own = std::make_shared<P>(arg.view->Get());
        }
        w->part = w->own.get();
        binding::Convert<std::shared_ptr<W>>::Push(L, w);
        return 1;
    };
    return c;
}

// The stream under a reader or writer: the script's own stream, or the stream buffer's view.
template <class W>
binding::Candidate BaseStreamGetter() {
    binding::Candidate c;
    c.arity = 1;
    c.receiver = true;
    c.matches = [](lua_State* L, int argc) { return argc == 1 && binding::Convert<W*>::Is(L, 1); };
    c.invoke = [](lua_State* L) {
        W* w = binding::Convert<W*>::Get(L, 1);
        if (!w) throw binding::ConversionError("bad self (call it with ':')");
        w->Get();
        if (w->script) binding::Convert<std::shared_ptr<ScriptMemoryStream>>::Push(L, w->script);
        else binding::Convert<std::shared_ptr<LuaMemoryStream>>::Push(L, StreamOf(*w));
        return 1;
    };
    return c;
}

// writer:Write(v), the runtime's overloaded write as Lua can choose it: a boolean as one byte, an
// integer as Int32 (Int64 beyond its range), a float as Double, a string as a length-prefixed
// string; Write(bytes, index, count) writes a run of bytes unchanged.
binding::Candidate WriteCandidate() {
    binding::Candidate c;
    c.arity = 4;
    c.receiver = true;
    c.matches = [](lua_State* L, int argc) {
        return (argc == 2 || argc == 4) && binding::Convert<LuaBinaryWriter*>::Is(L, 1) && !lua_isnoneornil(L, 1);
    };
    c.invoke = [](lua_State* L) {
        LuaBinaryWriter* w = binding::Convert<LuaBinaryWriter*>::Get(L, 1);
        using E = BinaryWriterExtentions;
        if (lua_gettop(L) == 4) {
            E::WriteBuffer(w->Get(), binding::Convert<ByteArray>::Get(L, 2), binding::Convert<int>::Get(L, 3),
                           binding::Convert<int>::Get(L, 4));
            return 0;
        }
        switch (lua_type(L, 2)) {
            case LUA_TBOOLEAN: E::WriteBool(w->Get(), lua_toboolean(L, 2) != 0); break;
            case LUA_TNUMBER:
                if (lua_isinteger(L, 2)) {
                    const lua_Integer v = lua_tointeger(L, 2);
                    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                        E::WriteInt(w->Get(), static_cast<std::int32_t>(v));
                    else E::WriteLong(w->Get(), static_cast<std::int64_t>(v));
                } else {
                    E::WriteDouble(w->Get(), lua_tonumber(L, 2));
                }
                break;
            case LUA_TSTRING: E::WriteString(w->Get(), binding::Convert<std::string>::Get(L, 2)); break;
            default:
                throw binding::ConversionError(
                    std::string("bad argument #1 (boolean, number or string expected, got ") + luaL_typename(L, 2) +
                    ")");
        }
        return 0;
    };
    return c;
}

// writer:Seek(offset, origin): the new position, as the runtime's writer answers it.
template <class W>
std::int64_t SeekPart(W& w, std::int64_t offset, ScriptMemoryStream::SeekOrigin origin) {
    MemoryStream& view = w.Get().BaseStream();
    if (w.script) return w.script->Seek(offset, origin);
    const std::int64_t base = origin == ScriptMemoryStream::SeekOrigin::Begin     ? 0
                              : origin == ScriptMemoryStream::SeekOrigin::Current ? view.Position()
                                                                                  : view.Length();
    if (offset > MemoryStream::MAX_LENGTH || offset < -MemoryStream::MAX_LENGTH)
        throw std::out_of_range("Seek: offset out of range");
    if (base + offset < 0)
        throw std::out_of_range("An attempt was made to move the position before the beginning of the stream.");
    view.SetPosition(base + offset);
    return base + offset;
}

// Close and Dispose: the handle refuses from then on; a script's own stream closes with it, as
// the runtime's reader and writer close theirs. A stream buffer stays open (it has its Dispose).
template <class W>
void ClosePart(W& w) {
    if (w.script) w.script->Close();
    w.closed = true;
}

void RegisterStreams(binding::LuaEnv& env) {
    using S = LuaMemoryStream;
    binding::Class<S>(env, "System.IO.MemoryStream")
        .Property(
            "Position", [](S& s) { return s.Get().Position(); },
            [](S& s, std::int64_t offset) {
                if (offset < 0) throw std::out_of_range("Position: a negative position");
                s.Get().SetPosition(offset);
            })
        .Property("Length", [](S& s) { return s.Get().Length(); });

    using Origin = ScriptMemoryStream::SeekOrigin;
    binding::Class<LuaBinaryWriter> writer(env, "System.IO.BinaryWriter");
    writer.RawStaticMethod("New", PartConstructor<LuaBinaryWriter>()).CallableAsNew();
    writer.RawMethod("WriteDecimal", WriteDecimalCandidate(true));
    writer.RawMethod("Write", WriteCandidate());
    AddWrites<true>(writer);
    writer.RawProperty("BaseStream", BaseStreamGetter<LuaBinaryWriter>())
        .Method("Seek",
                [](LuaBinaryWriter& w, std::int64_t offset, Origin origin) { return SeekPart(w, offset, origin); })
        .Method("Flush", [](LuaBinaryWriter& w) { w.Get(); })
        .Method("Close", &ClosePart<LuaBinaryWriter>)
        .Method("Dispose", &ClosePart<LuaBinaryWriter>);

    binding::Class<ExtentionsFacade> extentions(env, "BinaryWriterExtentions");
    extentions.RawStaticMethod("WriteDecimal", WriteDecimalCandidate(false));
    AddWrites<false>(extentions);

    using R = LuaBinaryReader;
    binding::Class<R> reader(env, "System.IO.BinaryReader");
    reader.RawStaticMethod("New", PartConstructor<R>()).CallableAsNew();
    reader.RawProperty("BaseStream", BaseStreamGetter<R>())
        .Method("Close", &ClosePart<R>)
        .Method("Dispose", &ClosePart<R>)
        .Method("ReadBoolean", [](R& r) { return r.Get().ReadBoolean(); })
        .Method("ReadByte", [](R& r) { return r.Get().ReadByte(); })
        .Method("ReadSByte", [](R& r) { return r.Get().ReadSByte(); })
        .Method("ReadInt16", [](R& r) { return r.Get().ReadInt16(); })
        .Method("ReadUInt16", [](R& r) { return r.Get().ReadUInt16(); })
        .Method("ReadInt32", [](R& r) { return r.Get().ReadInt32(); })
        .Method("ReadUInt32", [](R& r) { return r.Get().ReadUInt32(); })
        .Method("ReadInt64", [](R& r) { return r.Get().ReadInt64(); })
        .Method("ReadUInt64", [](R& r) { return r.Get().ReadUInt64(); })
        .Method("ReadSingle", [](R& r) { return static_cast<double>(r.Get().ReadSingle()); })
        .Method("ReadDouble", [](R& r) { return r.Get().ReadDouble(); })
        .Method("ReadDecimal", [](R& r) { return r.Get().ReadDecimal().ToDouble(); })
        .Method("ReadChar", [](R& r) { return static_cast<std::uint32_t>(r.Get().ReadChar()); })
        .Method("ReadChars",
                [](R& r, int count) {
                    if (count < 0) throw std::out_of_range("ReadChars: a negative count");
                    return CustomDataStruct::Utf8::EncodeString(r.Get().ReadChars(count));
                })
        .Method("ReadString", [](R& r) { return r.Get().ReadString(); })
        .Method("ReadBytes", [](R& r, int count) {
            if (count < 0) throw std::out_of_range("ReadBytes: a negative count");
            return r.Get().ReadBytes(count);
        });
}

void RegisterStreamBuffer(binding::LuaEnv& env) {
    using B = StreamBuffer;
    binding::Class<StreamBuffer> cls(env, "CustomDataStruct.StreamBuffer");
    cls.RawProperty("memStream", PartGetter<LuaMemoryStream>(&B::get_memStream))
        .RawProperty("binaryReader", PartGetter<LuaBinaryReader>(&B::get_binaryReader))
        .RawProperty("binaryWriter", PartGetter<LuaBinaryWriter>(&B::get_binaryWriter));
    cls.Method("CopyFrom", &B::CopyFrom)
        // Lua strings cannot change in place: the copy answers the destination with the bytes in.
        .Method("CopyTo",
                [](B& b, ByteArray dst, int srcOffset, int dstOffest, int length) {
                    b.CopyTo(dst, srcOffset, dstOffest, length);
                    return dst;
                })
        .Method("Position", &B::Position)
        .Method(
            "ToArray", [](B& b) { return b.ToArray(); },
            [](B& b, int start, int length) { return b.ToArray(start, length); })
        .Method("GetBuffer", [](B& b) -> ByteArray { return b.GetBuffer(); })
        .Method("ClearBuffer", &B::ClearBuffer)
        .Method("ResetStream", &B::ResetStream)
        .Method("SetPosition",
                [](B& b, std::int64_t offset) {
                    if (offset < 0) throw std::out_of_range("SetPosition: a negative position");
                    b.SetPosition(offset);
                })
        .Method("Dispose", &B::Dispose)
        .Property("canWrite", &B::get_canWrite)
        .Property("canRead", &B::get_canRead)
        .Property("size", &B::get_size);
}

void RegisterStreamBufferPool(binding::LuaEnv& env) {
    using P = StreamBufferPool;
    using Stream = std::shared_ptr<StreamBuffer>;
    binding::Class<P>(env, "CustomDataStruct.StreamBufferPool")
        .StaticMethod("GetStream", &P::GetStream)
        .StaticMethod("RecycleStream", &P::RecycleStream)
        .StaticMethod(
            "GetBuffer", [](int expectedSize) { return P::GetBuffer(expectedSize); },
            [](const Stream& stream) {
                if (!stream) throw std::invalid_argument("streamBuffer is nil");
                return P::GetBuffer(stream);
            },
            [](const Stream& stream, int start, int length) {
                if (!stream) throw std::invalid_argument("streamBuffer is nil");
                return P::GetBuffer(stream, start, length);
            })
        .StaticMethod("DeepCopy",
                      [](std::optional<ByteArray> bytes) -> std::optional<ByteArray> {
                          if (!bytes) return std::nullopt;
                          return P::DeepCopy(*bytes);
                      })
        .StaticMethod("RecycleBuffer", [](std::optional<ByteArray> buffer) {
            if (buffer) P::RecycleBuffer(std::move(*buffer));
        });
}

void RegisterTcpNetwork(binding::LuaEnv& env) {
    using N = Networks::NetworkBase;
    binding::Class<N>(env, "Networks.NetworkBase")
        .Method("SetHostPort", &N::SetHostPort)
        .Method("Connect", &N::Connect)
        .Method("IsConnect", &N::IsConnect)
        .Method("UpdateNetwork", &N::UpdateNetwork)
        .Method("Close", &N::Close)
        .Method("Dispose", &N::Dispose)
        .Method("StartAllThread", &N::StartAllThread)
        .Method("StopAllThread", &N::StopAllThread)
        .Method("SendMessage", &N::SendMessage)
        .Field("OnConnect", &N::OnConnect)
        .Field("OnClosed", &N::OnClosed)
        .Field("ReceivePkgHandle", &N::ReceivePkgHandle);

    using T = Networks::TcpNetwork;
    binding::Class<T> cls(env, "Networks.TcpNetwork");
    cls.Base<N>()
        .Constructor<>()
        .Constructor<int>()
        .Constructor<int, int>()
        .Method("Dispose", &T::Dispose)
        .Method("StartAllThread", &T::StartAllThread)
        .Method("StopAllThread", &T::StopAllThread)
        .Method("SendMessage", &T::SendMessage);
    LuaPrivateFields::Register(cls);
}

}  // namespace

void RegisterNetClasses(binding::LuaEnv& env) {
    RegisterStreams(env);
    RegisterStreamBuffer(env);
    RegisterStreamBufferPool(env);
    RegisterTcpNetwork(env);
}
