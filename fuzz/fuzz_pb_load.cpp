// pb.load on arbitrary bytes in a fresh type state; every type it defines is then used to
// decode the same bytes, encode an empty table and read its defaults, so odd schemas (missing
// types, map entries without fields, recursion) are exercised too.
#include "fuzz/FuzzLua.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lua_State* L = fuzz::PbState();
    fuzz::PushChunk(L, "fuzz_load", R"(
        return function(bytes)
            local old = pb.state(nil)
            local ok, pos = pb.load(bytes)
            assert(type(ok) == 'boolean' and math.type(pos) == 'integer' and pos >= 1 and pos <= #bytes + 1)
            local n = 0
            for name in pb.types() do
                n = n + 1
                if n > 32 then break end
                local okd, e = pcall(pb.decode, name, bytes)
                assert(okd or type(e) == 'string')
                pcall(pb.encode, name, {})
                pcall(pb.defaults, name)
                for _ in pb.fields(name) do end
            end
            pb.state(old)
        end)");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, 0);
    return 0;
}
