// "pb.io" (whole-file and stdio byte transfer) and "pb.conv" (the integer and float
// reinterpretations the wire format uses).
#include "modules/pb/PbModule.h"

#include "modules/pb/PbContext.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace modules::pb {

namespace {

// Works only in closures that carry the context as first upvalue. The pb.io functions are
// registered without one and must not call this.
Context* Ctx(lua_State* L) { return static_cast<Context*>(lua_touserdata(L, lua_upvalueindex(1))); }

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Returns nil, a message and the error number, the usual Lua I/O failure results.
int FileError(lua_State* L, const char* name) {
    // errno is saved before the Lua calls, which may allocate memory and change it.
    const int err = errno;
    lua_pushnil(L);
    if (name) lua_pushfstring(L, "%s: %s", name, std::strerror(err));
    else lua_pushstring(L, std::strerror(err));
    lua_pushinteger(L, err);
    return 3;
}

int Iread(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    // Stays empty when reading stdin, so the shared stream is not closed on return.
    FilePtr owned;
    std::FILE* f = stdin;
    if (name) {
        owned.reset(std::fopen(name, "rb"));
        if (!owned) return FileError(L, name);
        f = owned.get();
    }
    std::string bytes;
    char chunk[8192];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    // fread returns 0 at the end of the file and on failure alike; ferror tells them apart. On
    // failure the bytes read so far are dropped.
    if (std::ferror(f)) return FileError(L, name);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// Returns the argument count on success and -1 on a short write, so callers can tell a failure
// from a call without data.
int WriteArgs(lua_State* L, std::FILE* f, int from) {
    const int top = lua_gettop(L);
    for (int i = from; i <= top; ++i) {
        const std::string_view s = CheckData(L, i);
        if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f) != s.size()) return -1;
    }
    return top;
}

int Iwrite(lua_State* L) {
    // Checks the arguments before writing, so a bad third one raises before the first two have
    // gone out.
    for (int i = 1; i <= lua_gettop(L); ++i) CheckData(L, i);
    const int top = WriteArgs(L, stdout, 1);
    std::fflush(stdout);
    if (top < 0) return FileError(L, nullptr);
    if (top == 0) lua_pushboolean(L, 1);
    return 1;
}

int Idump(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Must come before fopen, because "wb" truncates: a bad argument then leaves an existing file
    // as it was.
    for (int i = 2; i <= lua_gettop(L); ++i) CheckData(L, i);
    FilePtr f(std::fopen(name, "wb"));
    if (!f) return FileError(L, name);
    const int top = WriteArgs(L, f.get(), 2);
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts as well.
    // release() gives up ownership first, which prevents a second close.
    if (top < 0 || std::fclose(f.release()) != 0) return FileError(L, name);
    if (top < 2) lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg IO_FUNCTIONS[] = {{"read", Iread}, {"write", Iwrite}, {"dump", Idump}, {nullptr, nullptr}};

// Keeps the low 32 bits and sign-extends them: 4294967295 becomes -1. The unsigned flag then makes
// String mode show "#18446744073709551615", while Number mode gives -1.
int Cint32(lua_State* L) {
    const auto v = static_cast<std::int32_t>(CheckInteger(L, 1));
    PushInteger(L, v, true, Ctx(L)->options().int64Mode);
    return 1;
}

// Takes the value modulo 2^32, so -1 gives 4294967295. This fits a Lua integer, so the int64 mode
// is not consulted.
int Cuint32(lua_State* L) {
    lua_pushinteger(L, static_cast<std::uint32_t>(CheckInteger(L, 1)));
    return 1;
}

int Cencode_sint32(lua_State* L) {
    lua_pushinteger(L, EncodeZigzag32(static_cast<std::int32_t>(CheckInteger(L, 1))));
    return 1;
}

int Cdecode_sint32(lua_State* L) {
    lua_pushinteger(L, DecodeZigzag32(static_cast<std::uint32_t>(CheckInteger(L, 1))));
    return 1;
}

// The encoded result may use all 64 bits, so it is pushed as unsigned; Cdecode_sint64 pushes its
// result as signed.
int Cencode_sint64(lua_State* L) {
    PushInteger(L, static_cast<std::int64_t>(EncodeZigzag64(static_cast<std::int64_t>(CheckInteger(L, 1)))), true,
                Ctx(L)->options().int64Mode);
    return 1;
}

int Cdecode_sint64(lua_State* L) {
    PushInteger(L, DecodeZigzag64(CheckInteger(L, 1)), false, Ctx(L)->options().int64Mode);
    return 1;
}

// Returns the 32 bits of the float nearest to the argument: 1.0 gives 1065353216. A value too
// large for a float, such as 1e300, gives the bits of infinity.
int Cencode_float(lua_State* L) {
    const float f = DoubleToFloat(luaL_checknumber(L, 1));
    std::uint32_t u;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&u, &f, 4);
    lua_pushinteger(L, u);
    return 1;
}

int Cdecode_float(lua_State* L) {
    // Bits above the low 32 are dropped before the reinterpretation.
    const auto u = static_cast<std::uint32_t>(CheckInteger(L, 1));
    float f;
    std::memcpy(&f, &u, 4);
    lua_pushnumber(L, f);
    return 1;
}

int Cencode_double(lua_State* L) {
    const double d = luaL_checknumber(L, 1);
    std::int64_t u;
    std::memcpy(&u, &d, 8);
    // The sign bit of a negative double makes `u` negative, so it is pushed as unsigned: -2.0 in
    // HexString mode gives "#0xC000000000000000".
    PushInteger(L, u, true, Ctx(L)->options().int64Mode);
    return 1;
}

int Cdecode_double(lua_State* L) {
    const std::uint64_t u = CheckInteger(L, 1);
    double d;
    std::memcpy(&d, &u, 8);
    lua_pushnumber(L, d);
    return 1;
}

}  // namespace

}  // namespace modules::pb

int luaopen_pb_io(lua_State* L) {
    using namespace modules::pb;
    // Registers the functions without upvalues, as none of them reads the context.
    luaL_newlib(L, IO_FUNCTIONS);
    return 1;
}

int luaopen_pb_conv(lua_State* L) {
    using namespace modules::pb;
    Context* ctx = GetContext(L);
    lua_createtable(L, 0, 12);
    const struct {
        const char* name;
        lua_CFunction fn;
    } rows[] = {
        {"encode_int32", Cint32},          {"decode_int32", Cint32},          {"encode_uint32", Cuint32},
        {"decode_uint32", Cuint32},        {"encode_sint32", Cencode_sint32}, {"decode_sint32", Cdecode_sint32},
        {"encode_sint64", Cencode_sint64}, {"decode_sint64", Cdecode_sint64}, {"encode_float", Cencode_float},
        {"decode_float", Cdecode_float},   {"encode_double", Cencode_double}, {"decode_double", Cdecode_double},
    };
    // decode_int32/decode_uint32 are the very functions encode_int32/encode_uint32 are.
    for (const auto& r : rows) {
        // The decode_ name of a shared function was already set by its encode_ row, so its own row
        // is skipped here. This depends on the encode_ rows coming first.
        lua_getfield(L, -1, r.name);
        const bool have = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (have) continue;
        lua_pushlightuserdata(L, ctx);
        lua_pushcclosure(L, r.fn, 1);
        if (r.fn == Cint32 || r.fn == Cuint32) {
            // Stores a second reference to the same closure, so the two names compare equal in
            // Lua. The copy is on top, which puts the module table at -3.
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, r.fn == Cint32 ? "decode_int32" : "decode_uint32");
        }
        lua_setfield(L, -2, r.name);
    }
    return 1;
}
