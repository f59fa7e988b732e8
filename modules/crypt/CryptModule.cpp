// The Lua face of "crypt": argument checks and error texts as the reference has them, the byte
// work in the Crypt* files beside this one.
//
// Lua here is built as C++, so luaL_error and the luaL_check* calls unwind as exceptions and the
// std::string locals below are destroyed on the way out.
#include "modules/crypt/CryptModule.h"

#include "modules/crypt/CryptDes.h"
#include "modules/crypt/CryptDh.h"
#include "modules/crypt/CryptDigest.h"
#include "modules/crypt/CryptHash.h"
#include "modules/crypt/CryptText.h"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace modules::crypt {
namespace {

constexpr std::size_t KEY_BYTES = 8;

// A string argument; numbers are turned into their string form, as tostring writes them.
std::string_view CheckBytes(lua_State* L, int arg) {
    std::size_t size = 0;
    // The view points into the Lua string without copying it, so it holds only while the argument
    // stays on the stack. A number is converted in place there, which keeps its string form alive
    // too.
    const char* data = luaL_checklstring(L, arg, &size);
    return {data, size};
}

std::string_view CheckKey8(lua_State* L, int arg, const char* error) {
    const std::string_view bytes = CheckBytes(L, arg);
    // luaL_error does not return, so callers get exactly 8 bytes; ReadLe64 and Hmac64 read that
    // many without checking. The text goes through "%s" so that it is never taken as a format.
    if (bytes.size() != KEY_BYTES) luaL_error(L, "%s", error);
    return bytes;
}

std::uint64_t ReadLe64(std::string_view bytes) {
    std::uint64_t v = 0;
    // Runs from the last byte down so that byte 0 ends up lowest: 05 followed by seven zero bytes
    // reads as 5.
    for (std::size_t i = KEY_BYTES; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

template <std::size_t N>
int PushBytes(lua_State* L, const std::array<std::uint8_t, N>& bytes) {
    // The length is passed explicitly, so zero bytes inside binary results survive.
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), N);
    return 1;
}

int PushBytes(lua_State* L, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// Inverse of ReadLe64: 258 becomes 02 01 and six zero bytes.
int PushLe64(lua_State* L, std::uint64_t v) {
    std::array<std::uint8_t, KEY_BYTES> out{};
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
    return PushBytes(L, out);
}

// The reference keeps the mode in a C int, so 2^32 + 1 reads as 1; scripts may depend on it.
DesPadding CheckPadding(lua_State* L, int arg) {
    // A missing or nil argument selects 0, the Iso7816_4 scheme.
    const int mode = static_cast<int>(luaL_optinteger(L, arg, 0));
    if (mode != 0 && mode != 1) luaL_error(L, "Invalid padding mode %d", mode);
    return static_cast<DesPadding>(mode);
}

// Separate from CheckKey8 because its message reports the actual size. DesCipher copies 8 bytes
// from the key unchecked, so each DES entry point has to pass through here first.
std::string_view CheckDesKey(lua_State* L, int arg) {
    const std::string_view key = CheckBytes(L, arg);
    if (key.size() != KEY_BYTES)
        luaL_error(L, "Invalid key size %I, need 8 bytes", static_cast<lua_Integer>(key.size()));
    return key;
}

int HashKeyL(lua_State* L) { return PushBytes(L, HashKey(CheckBytes(L, 1))); }

int RandomKeyL(lua_State* L) {
    const auto key = RandomKey();
    if (!key) return luaL_error(L, "randomkey: no random bytes available");
    return PushBytes(L, *key);
}

int DesEncodeL(lua_State* L) {
    const std::string_view key = CheckDesKey(L, 1);
    const std::string_view text = CheckBytes(L, 2);
    // The mode is checked before any encryption, but after key and text, so with several bad
    // arguments the earliest one decides the error.
    const DesPadding padding = CheckPadding(L, 3);
    return PushBytes(L, DesEncode(key, text, padding));
}

int DesDecodeL(lua_State* L) {
    const std::string_view key = CheckDesKey(L, 1);
    const std::string_view data = CheckBytes(L, 2);
    // DesDecode steps through whole blocks and then looks at the last 8 bytes, so an empty or
    // 12-byte input would take it out of bounds. This test precedes the padding check, so a bad
    // length is reported ahead of a bad mode.
    if (data.empty() || data.size() % 8 != 0) {
        return luaL_error(L, "Invalid des crypt text length %I", static_cast<lua_Integer>(data.size()));
    }
    const DesPadding padding = CheckPadding(L, 3);
    const auto text = DesDecode(key, data, padding);
    // Padding is the sole sign of a wrong key or damaged data. Such input can still end in valid
    // padding by chance, and then garbage is returned without an error.
    if (!text) return luaL_error(L, "Invalid des crypt text");
    return PushBytes(L, *text);
}

int HexEncodeL(lua_State* L) { return PushBytes(L, HexEncode(CheckBytes(L, 1))); }

int HexDecodeL(lua_State* L) {
    const std::string_view text = CheckBytes(L, 1);
    std::string out;
    switch (HexDecode(text, out)) {
        case HexError::OddLength:
            return luaL_error(L, "Invalid hex text size %I", static_cast<lua_Integer>(text.size()));
        // Digits decoded before the bad one may already be in out; they are dropped with it.
        case HexError::BadDigit: return luaL_error(L, "Invalid hex text");
        case HexError::None: break;
    }
    return PushBytes(L, out);
}

int Hmac64L(lua_State* L) {
    const std::string_view x = CheckKey8(L, 1, "Invalid uint64 x");
    const std::string_view y = CheckKey8(L, 2, "Invalid uint64 y");
    return PushBytes(L, Hmac64(x, y));
}

int Hmac64Md5L(lua_State* L) {
    const std::string_view x = CheckKey8(L, 1, "Invalid uint64 x");
    const std::string_view y = CheckKey8(L, 2, "Invalid uint64 y");
    const auto out = Hmac64Md5(x, y);
    if (!out) return luaL_error(L, "hmac64_md5: MD5 is not available");
    return PushBytes(L, *out);
}

int HmacHashL(lua_State* L) {
    const std::string_view key = CheckKey8(L, 1, "Invalid uint64 key");
    // hash must be a named local, since x below only views its bytes. The text's hash goes in as
    // the first operand and the key as the second; Hmac64 is not symmetric, so swapping them
    // changes the result.
    const Block8 hash = HashKey(CheckBytes(L, 2));
    const std::string_view x(reinterpret_cast<const char*>(hash.data()), hash.size());
    return PushBytes(L, Hmac64(x, key));
}

int DhExchangeL(lua_State* L) {
    const std::uint64_t x = ReadLe64(CheckKey8(L, 1, "Invalid dh uint64 key"));
    // Zero is refused here because DhPower does not reject it: an exponent of 0 would give 1. A
    // key of 3 gives 5^3 = 125, pushed as 7d and seven zero bytes.
    if (x == 0) return luaL_error(L, "Can't be 0");
    return PushLe64(L, DhPower(DH_GENERATOR, x));
}

int DhSecretL(lua_State* L) {
    const std::uint64_t x = ReadLe64(CheckKey8(L, 1, "Invalid uint64 x"));
    const std::uint64_t y = ReadLe64(CheckKey8(L, 2, "Invalid uint64 y"));
    if (x == 0 || y == 0) return luaL_error(L, "Can't be 0");
    // x is the base and y the exponent. With the peer's dhexchange result as x and one's own key
    // as y, both sides arrive at 5^(a*b) modulo the prime.
    return PushLe64(L, DhPower(x, y));
}

int Base64EncodeL(lua_State* L) { return PushBytes(L, Base64Encode(CheckBytes(L, 1))); }

int Base64DecodeL(lua_State* L) {
    const auto out = Base64Decode(CheckBytes(L, 1));
    if (!out) return luaL_error(L, "Invalid base64 text");
    return PushBytes(L, *out);
}

int Sha1L(lua_State* L) {
    const auto digest = Sha1(CheckBytes(L, 1));
    if (!digest) return luaL_error(L, "sha1: SHA-1 is not available");
    return PushBytes(L, *digest);
}

int HmacSha1L(lua_State* L) {
    const std::string_view key = CheckBytes(L, 1);
    const std::string_view text = CheckBytes(L, 2);
    const auto digest = HmacSha1(key, text);
    if (!digest) return luaL_error(L, "hmac_sha1: HMAC-SHA1 is not available");
    return PushBytes(L, *digest);
}

int XorStrL(lua_State* L) {
    const std::string_view bytes = CheckBytes(L, 1);
    const std::string_view key = CheckBytes(L, 2);
    // XorRepeat takes the index modulo the key length, so an empty key would divide by zero. It is
    // refused even when there are no bytes to combine.
    if (key.empty()) return luaL_error(L, "Can't xor empty string");
    return PushBytes(L, XorRepeat(bytes, key));
}

// A new function needs its entry before the null pair, which ends the registration.
constexpr luaL_Reg FUNCTIONS[] = {
    {"hashkey", HashKeyL},
    {"randomkey", RandomKeyL},
    {"desencode", DesEncodeL},
    {"desdecode", DesDecodeL},
    {"hexencode", HexEncodeL},
    {"hexdecode", HexDecodeL},
    {"hmac64", Hmac64L},
    {"hmac64_md5", Hmac64Md5L},
    {"hmac_hash", HmacHashL},
    {"dhexchange", DhExchangeL},
    {"dhsecret", DhSecretL},
    {"base64encode", Base64EncodeL},
    {"base64decode", Base64DecodeL},
    {"sha1", Sha1L},
    {"hmac_sha1", HmacSha1L},
    {"xor_str", XorStrL},
    {nullptr, nullptr},
};

}  // namespace
}  // namespace modules::crypt

extern "C" int luaopen_crypt(lua_State* L) {
    luaL_newlib(L, modules::crypt::FUNCTIONS);
    // This second table holds the values scripts pass as the third argument of desencode and
    // desdecode; they come from the enum, so they match what CheckPadding accepts.
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, static_cast<lua_Integer>(modules::crypt::DesPadding::Iso7816_4));
    lua_setfield(L, -2, "iso7816_4");
    lua_pushinteger(L, static_cast<lua_Integer>(modules::crypt::DesPadding::Pkcs7));
    lua_setfield(L, -2, "pkcs7");
    // The padding table is on top here and the module table below it. Setting the field pops the
    // former and leaves the module as the single result.
    lua_setfield(L, -2, "padding");
    return 1;
}
