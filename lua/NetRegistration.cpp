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
// lent (the receiver of a hook call), which is then only as safe as that loan.
template <class P>
struct BufferPart {
    std::shared_ptr<StreamBuffer> owner;
    StreamBuffer* buffer = nullptr;
    P* part = nullptr;
    std::uint64_t lease = 0;

    P& Get() const {
        // A disposed buffer has forgotten its storage (a live one has at least one byte) and has
        // destroyed the part; a recycled one belongs to its next owner.
        if (!buffer || buffer->get_size() == 0 || buffer->Lease() != lease) throw CustomDataStruct::StreamClosedError();
        return *part;
    }
};

struct LuaMemoryStream : BufferPart<MemoryStream> {};
struct LuaBinaryWriter : BufferPart<BinaryWriter> {};
struct LuaBinaryReader : BufferPart<BinaryReader> {};

// The stream buffer at `idx` with its owner when the handle shares one.
std::pair<StreamBuffer*, std::shared_ptr<StreamBuffer>> BufferArg(lua_State* L, int idx) {
    StreamBuffer* buffer = binding::Convert<StreamBuffer*>::Get(L, idx);
    if (!buffer) throw binding::ConversionError("bad self (CustomDataStruct.StreamBuffer expected, got nil; call it with ':')");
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

class StreamBufferClass : public binding::Class<StreamBuffer> {
public:
    using binding::Class<StreamBuffer>::Class;

    StreamBufferClass& PartProperty(const char* name, binding::Candidate get) {
        AddProperty(Scope::Instance, name, std::move(get), std::nullopt);
        return *this;
    }
};

// Characters: a Lua string is read as UTF-8 (a malformed or cut sequence reads as U+FFFD and
// takes one byte), a table as a sequence of code points.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = CustomDataStruct::Utf8::SequenceLength(p[i]);
        if (n == 0 || i + n > text.size()) {
            out.push_back(CustomDataStruct::Utf8::REPLACEMENT);
            ++i;
            continue;
        }
        const char32_t c = CustomDataStruct::Utf8::Decode(p + i, n);
        if (c == CustomDataStruct::Utf8::REPLACEMENT && n > 1) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& chars) {
    std::string out;
    std::uint8_t buf[4];
    for (char32_t c : chars) {
        const std::size_t n = CustomDataStruct::Utf8::Encode(c, buf);
        out.append(reinterpret_cast<const char*>(buf), n);
    }
    return out;
}

std::u32string CodePoints(const std::vector<std::uint32_t>& points) {
    return std::u32string(points.begin(), points.end());
}

char32_t SingleChar(const std::string& text) {
    const std::u32string chars = DecodeUtf8(text);
    if (chars.size() != 1) throw std::invalid_argument("a string of one character expected");
    return chars[0];
}

// Decimals. Lua has no decimal type: an integer converts exactly, a float by its 15 significant
// digits (as a decimal made from a double is), and a string holding a decimal number exactly.
[[noreturn]] void DecimalOverflow() { throw std::overflow_error("Value was either too large or too small for a Decimal."); }

Decimal ParseDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr unsigned __int128 MAX96 = (static_cast<unsigned __int128>(1) << 96) - 1;
    unsigned __int128 value = 0;
    int scale = 0;
    int digits = 0;
    bool dot = false;
    int firstDropped = -1;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.' && !dot) {
            dot = true;
            continue;
        }
        if (ch < '0' || ch > '9') break;
        ++digits;
        const int d = ch - '0';
        if (value * 10 + d <= MAX96 && !(dot && scale >= Decimal::MAX_SCALE)) {
            value = value * 10 + d;
            if (dot) ++scale;
        } else {
            // Beyond what the decimal holds: integer digits overflow, fraction digits round.
            if (!dot) DecimalOverflow();
            if (firstDropped < 0) firstDropped = d;
        }
    }
    if (digits == 0) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        int expDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
            if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (expDigits == 0) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
        if (expNegative) exponent = -exponent;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != text.size()) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
    // Round half away from zero at the last kept digit.
    if (firstDropped >= 5) {
        if (value + 1 > MAX96) DecimalOverflow();
        value += 1;
    }
    scale -= exponent;
    while (scale < 0) {
        if (value > MAX96 / 10) DecimalOverflow();
        value *= 10;
        ++scale;
    }
    while (scale > Decimal::MAX_SCALE) {
        const unsigned __int128 rest = value % 10;
        value /= 10;
        if (rest >= 5) value += 1;
        --scale;
    }
    if (value == 0) negative = false;
    return Decimal::FromParts(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32),
                              static_cast<std::uint32_t>(value >> 64), negative, scale);
}

Decimal DecimalArg(lua_State* L, int idx) {
    if (lua_isinteger(L, idx)) return Decimal::FromInt64(lua_tointeger(L, idx));
    if (lua_type(L, idx) == LUA_TNUMBER) {
        const double v = lua_tonumber(L, idx);
        if (!std::isfinite(v)) DecimalOverflow();
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", v);
        return ParseDecimal(text);
    }
    if (lua_type(L, idx) == LUA_TSTRING) return ParseDecimal(lua_tostring(L, idx));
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
    def("WriteChar", [](W& w, const std::string& c) { E::WriteChar(w.Get(), SingleChar(c)); },
        [](W& w, std::uint32_t c) { E::WriteChar(w.Get(), static_cast<char32_t>(c)); });
    def("WriteChars", [](W& w, const std::string& s) { E::WriteChars(w.Get(), DecodeUtf8(s)); },
        [](W& w, const std::vector<std::uint32_t>& s) { E::WriteChars(w.Get(), CodePoints(s)); },
        [](W& w, const std::string& s, int index, int count) { E::WriteChars(w.Get(), DecodeUtf8(s), index, count); },
        [](W& w, const std::vector<std::uint32_t>& s, int index, int count) {
            E::WriteChars(w.Get(), CodePoints(s), index, count);
        });
    def("WriteBuffer", [](W& w, const ByteArray& bytes) { E::WriteBuffer(w.Get(), bytes); },
        [](W& w, const ByteArray& bytes, int index, int count) { E::WriteBuffer(w.Get(), bytes, index, count); });
    def("WriteString", [](W& w, const std::string& s) { E::WriteString(w.Get(), s); });
}

class WriterClass : public binding::Class<LuaBinaryWriter> {
public:
    using binding::Class<LuaBinaryWriter>::Class;
    WriterClass& Decimal() {
        AddFunction(Scope::Instance, "WriteDecimal", WriteDecimalCandidate(true));
        return *this;
    }
};

struct ExtentionsFacade {};

class ExtentionsClass : public binding::Class<ExtentionsFacade> {
public:
    using binding::Class<ExtentionsFacade>::Class;
    ExtentionsClass& Decimal() {
        AddFunction(Scope::Static, "WriteDecimal", WriteDecimalCandidate(false));
        return *this;
    }
};

template <class P>
std::shared_ptr<LuaMemoryStream> StreamOf(const BufferPart<P>& part) {
    auto s = std::make_shared<LuaMemoryStream>();
    s->owner = part.owner;
    s->buffer = part.buffer;
    s->part = &part.Get().BaseStream();
    return s;
}

void RegisterStreams(binding::LuaEnv& env) {
    using S = LuaMemoryStream;
    binding::Class<S>(env, "System.IO.MemoryStream")
        .Property("Position", [](S& s) { return s.Get().Position(); },
                  [](S& s, std::int64_t offset) {
                      if (offset < 0) throw std::out_of_range("Position: a negative position");
                      s.Get().SetPosition(offset);
                  })
        .Property("Length", [](S& s) { return s.Get().Length(); });

    WriterClass writer(env, "System.IO.BinaryWriter");
    writer.Decimal();
    AddWrites<true>(writer);
    writer.Property("BaseStream", [](LuaBinaryWriter& w) { return StreamOf(w); });

    ExtentionsClass extentions(env, "BinaryWriterExtentions");
    extentions.Decimal();
    AddWrites<false>(extentions);

    using R = LuaBinaryReader;
    binding::Class<R>(env, "System.IO.BinaryReader")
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
        .Method("ReadChars", [](R& r, int count) {
            if (count < 0) throw std::out_of_range("ReadChars: a negative count");
            return EncodeUtf8(r.Get().ReadChars(count));
        })
        .Method("ReadString", [](R& r) { return r.Get().ReadString(); })
        .Method("ReadBytes", [](R& r, int count) {
            if (count < 0) throw std::out_of_range("ReadBytes: a negative count");
            return r.Get().ReadBytes(count);
        })
        .Property("BaseStream", [](R& r) { return StreamOf(r); });
}

void RegisterStreamBuffer(binding::LuaEnv& env) {
    using B = StreamBuffer;
    StreamBufferClass cls(env, "CustomDataStruct.StreamBuffer");
    cls.PartProperty("memStream", PartGetter<LuaMemoryStream>(&B::get_memStream))
        .PartProperty("binaryReader", PartGetter<LuaBinaryReader>(&B::get_binaryReader))
        .PartProperty("binaryWriter", PartGetter<LuaBinaryWriter>(&B::get_binaryWriter));
    cls.Method("CopyFrom", &B::CopyFrom)
        // Lua strings cannot change in place: the copy answers the destination with the bytes in.
        .Method("CopyTo", [](B& b, ByteArray dst, int srcOffset, int dstOffest, int length) {
            b.CopyTo(dst, srcOffset, dstOffest, length);
            return dst;
        })
        .Method("Position", &B::Position)
        .Method("ToArray", [](B& b) { return b.ToArray(); }, [](B& b, int start, int length) { return b.ToArray(start, length); })
        .Method("GetBuffer", [](B& b) -> ByteArray { return b.GetBuffer(); })
        .Method("ClearBuffer", &B::ClearBuffer)
        .Method("ResetStream", &B::ResetStream)
        .Method("SetPosition", [](B& b, std::int64_t offset) {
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
        .StaticMethod("GetBuffer", [](int expectedSize) { return P::GetBuffer(expectedSize); },
                      [](const Stream& stream) {
                          if (!stream) throw std::invalid_argument("streamBuffer is nil");
                          return P::GetBuffer(stream);
                      },
                      [](const Stream& stream, int start, int length) {
                          if (!stream) throw std::invalid_argument("streamBuffer is nil");
                          return P::GetBuffer(stream, start, length);
                      })
        .StaticMethod("DeepCopy", [](std::optional<ByteArray> bytes) -> std::optional<ByteArray> {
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
