// pb.decode on arbitrary bytes for every message type of the test schema under varying options.
// A decode either returns a table or raises a Lua error; whatever it returns must encode again.
#include "fuzz/FuzzLua.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The first byte picks the message type and the second the options; the rest is the message, which
// may be empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    lua_State* L = fuzz::PbState();
    // Compiled once and kept, so schema loading and the sorted type list are not repeated per
    // input. Sorting makes a selector byte mean the same type in each run. The flags are read as
    // mixed-radix digits: 13 gives 13 % 2 = 1 (enum_as_value), then 6 % 4 = 2
    // (int64_as_hexstring), then 1 % 4 = 1 (no_default_values), then the first choice twice.
    // Options outlast a call, so int64 and default handling are set again before encoding.
    fuzz::PushChunk(L, "fuzz_decode", R"(
        assert(pb.load(CASES_PB))
        local types = {}
        for name, _, kind in pb.types() do if kind ~= 'enum' then types[#types + 1] = name end end
        table.sort(types)
        local options = {
            {'enum_as_name', 'enum_as_value'}, {'int64_as_number', 'int64_as_string', 'int64_as_hexstring', 'int64_as_number'},
            {'auto_default_values', 'no_default_values', 'use_default_values', 'use_default_metatable'},
            {'no_decode_default_array', 'decode_default_array'}, {'no_decode_default_message', 'decode_default_message'},
        }
        return function(selector, flags, bytes)
            local name = types[selector % #types + 1]
            for i, choices in ipairs(options) do
                pb.option(choices[flags % #choices + 1]); flags = flags // #choices
            end
            local ok, t = pcall(pb.decode, name, bytes)
            if not ok then assert(type(t) == 'string'); return end
            pb.option('int64_as_number'); pb.option('auto_default_values')
            local ok2, e = pcall(pb.encode, name, t)
            if not ok2 then error('decoded table does not encode: ' .. tostring(e)) end
            local ok3, v = pcall(pb.unpack, name, bytes)
            assert(ok3 or type(v) == 'string')
            local s = slice.new(bytes)
            pcall(s.unpack, s, 'vvdqsF@')
        end)");
    lua_pushinteger(L, data[0]);
    lua_pushinteger(L, data[1]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data) + 2, size - 2);
    // Decode errors are caught inside the chunk, so an error here is a broken property; aborting
    // makes the fuzzer record the input.
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, 0);
    return 0;
}
