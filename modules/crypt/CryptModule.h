#pragma once
// The "crypt" module: the crypt API of the skynet framework (key hashing, DES, hex and base64
// text, the 64-bit hmac and Diffie-Hellman helpers, SHA-1). Game scripts written for that API run
// unchanged, so every function gives the reference's bytes and error texts. Stateless; any thread
// may open it into its own Lua state.

struct lua_State;

extern "C" int luaopen_crypt(lua_State* L);
