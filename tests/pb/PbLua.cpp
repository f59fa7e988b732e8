/*
 * Keeps a Lua state for the pb tests and moves values between JSON and that state. The constructor
 * opens the modules and loads cases.pb; a test then sets options, pushes arguments with push or
 * pushArgs, calls run, and hands the results left on the stack to compare. JSON objects with a key
 * such as $int, $bytes or $map stand for Lua values that plain JSON cannot express, and push and
 * compare each interpret these keys themselves. run consumes its arguments but not its results, so
 * the caller has to clear those.
 */
#include "tests/pb/PbLua.h"

#include "modules/pb/PbModule.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace pbtest {

using nlohmann::json;

void LuaClose::operator()(lua_State* L) const { lua_close(L); }

std::string DataPath(const std::string& name) { return std::string(GAMESHELL_SOURCE_DIR) + "/tests/data/pb/" + name; }

// Binary mode keeps the bytes of a .pb file unchanged on every platform. A file that cannot be
// opened gives an empty string instead of an error; for DataJson the failure then shows in
// json::parse, which throws on empty input.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Two digits make one byte, so "0aff" gives 0x0a and 0xff. The loop bound drops a lone last digit,
// and std::stoi throws on a pair it can read no number from.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable has to be unsigned: as a signed char, 0xe9 would be negative and so would
    // its shifted index. Here it picks digits[14] and digits[9], giving "e9".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

const json& DataJson(const std::string& name) {
    // Callers get references into this map. Its nodes stay in place when further files are added,
    // so a reference remains good while another file is loaded.
    static std::map<std::string, json> files;
    auto it = files.find(name);
    if (it == files.end()) it = files.emplace(name, json::parse(ReadFile(DataPath(name)))).first;
    return it->second;
}

void PbLua::pushArgs(const json& args) {
    lua_State* L = state_.get();
    lua_createtable(L, static_cast<int>(args.size()), 1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        push(args[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    // Storing nil leaves no key behind, so [1, null] becomes {1, n = 2}. Without n the receiver
    // could not tell that a second argument was given.
    lua_pushinteger(L, static_cast<lua_Integer>(args.size()));
    lua_setfield(L, -2, "n");
}

std::string StripPosition(const std::string& message) {
    // "chunk:line: " put in front by luaL_error
    const std::size_t colon = message.find(':');
    if (colon == std::string::npos) return message;
    std::size_t i = colon + 1;
    while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]))) ++i;
    // In "case:1: bad" the first colon is at 4 and the digits end at 6, so the text from 8 on,
    // "bad", is returned. At least one digit is required, which leaves a message such as "a: b"
    // whole.
    if (i > colon + 1 && message.compare(i, 2, ": ") == 0) return message.substr(i + 2);
    return message;
}

namespace {

// The final 0 stops luaL_requiref from setting a global under the module name. It still leaves the
// module on the stack, and lua_setglobal takes it off under the name the scripts use.
void Require(lua_State* L, const char* name, lua_CFunction open, const char* global) {
    luaL_requiref(L, name, open, 0);
    lua_setglobal(L, global);
}

}  // namespace

PbLua::PbLua() : state_(luaL_newstate()) {
    lua_State* L = state_.get();
    luaL_openlibs(L);
    Require(L, "pb", luaopen_pb, "pb");
    Require(L, "pb.buffer", luaopen_pb_buffer, "buffer");
    Require(L, "pb.slice", luaopen_pb_slice, "slice");
    // A global called io would replace Lua's own io library, which luaL_openlibs has just opened.
    Require(L, "pb.io", luaopen_pb_io, "pbio");
    Require(L, "pb.conv", luaopen_pb_conv, "conv");
    const std::string schema = ReadFile(DataPath("cases.pb"));
    // The length is passed along because the schema is binary: lua_pushstring would stop at the
    // first zero byte.
    lua_pushlstring(L, schema.data(), schema.size());
    lua_setglobal(L, "CASES_PB");
    lua_pushstring(L, DataPath("cases.pb").c_str());
    lua_setglobal(L, "CASES_PB_PATH");
    int n = 0;
    std::string err;
    run("return pb.load(CASES_PB)", 0, &n, &err);
    lua_settop(L, 0);
}

void PbLua::setOptions(const json& options) {
    lua_State* L = state_.get();
    static const char* defaults[] = {
        "enum_as_name",        "int64_as_number",         "no_encode_order",           "no_encode_default_values",
        "auto_default_values", "no_decode_default_array", "no_decode_default_message", "disable_hooks",
        "disable_enchooks"};
    // The pb table stays on top of the stack between calls, so index -1 finds it in both loops.
    // The pop at the end restores the stack, so arguments already pushed by the caller are not
    // disturbed.
    lua_getglobal(L, "pb");
    for (const char* o : defaults) {
        lua_getfield(L, -1, "option");
        lua_pushstring(L, o);
        lua_call(L, 1, 0);
    }
    if (options.is_array())
        for (const auto& o : options) {
            lua_getfield(L, -1, "option");
            lua_pushstring(L, o.get<std::string>().c_str());
            lua_call(L, 1, 0);
        }
    lua_pop(L, 1);
}

void PbLua::push(const json& v) {
    lua_State* L = state_.get();
    // Reserved anew at each nesting level, because push calls itself while the enclosing table,
    // and perhaps a key, is still on the stack.
    luaL_checkstack(L, 8, "push");
    switch (v.type()) {
        case json::value_t::null: lua_pushnil(L); return;
        case json::value_t::boolean: lua_pushboolean(L, v.get<bool>()); return;
        case json::value_t::number_integer: lua_pushinteger(L, v.get<std::int64_t>()); return;
        // The JSON parser stores integers without a minus sign as unsigned. The cast keeps the 64
        // bits, so 18446744073709551615 arrives in Lua as -1.
        case json::value_t::number_unsigned:
            lua_pushinteger(L, static_cast<lua_Integer>(v.get<std::uint64_t>()));
            return;
        case json::value_t::number_float: lua_pushnumber(L, v.get<double>()); return;
        case json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case json::value_t::array:
            lua_createtable(L, static_cast<int>(v.size()), 0);
            for (std::size_t i = 0; i < v.size(); ++i) {
                push(v[i]);
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
            return;
        default: break;
    }
    // The special keys are tested before the object is taken as a plain table, so a Lua table that
    // really has the string key "$int" must be written with $map.
    if (v.contains("$int")) {
        lua_pushinteger(L, std::stoll(v["$int"].get<std::string>()));
    } else if (v.contains("$float")) {
        const std::string f = v["$float"];
        // Text other than inf and -inf gives NaN.
        lua_pushnumber(L, f == "inf" ? HUGE_VAL : f == "-inf" ? -HUGE_VAL : std::nan(""));
    } else if (v.contains("$bytes")) {
        const std::string b = FromHex(v["$bytes"]);
        lua_pushlstring(L, b.data(), b.size());
    } else if (v.contains("$map")) {
        // A list of pairs allows keys that a JSON object cannot have: [[1, "a"]] builds {[1] =
        // "a"}, with an integer key.
        lua_newtable(L);
        for (const auto& kv : v["$map"]) {
            push(kv[0]);
            push(kv[1]);
            lua_rawset(L, -3);
        }
    } else if (v.contains("$buffer") || v.contains("$slice")) {
        const bool isBuffer = v.contains("$buffer");
        lua_getglobal(L, isBuffer ? "buffer" : "slice");
        lua_getfield(L, -1, "new");
        // Removes the module table from below its new function, so that after lua_call only the
        // created object remains.
        lua_remove(L, -2);
        push(v[isBuffer ? "$buffer" : "$slice"]);
        lua_call(L, 1, 1);
    } else {
        lua_createtable(L, 0, static_cast<int>(v.size()));
        for (auto it = v.begin(); it != v.end(); ++it) {
            lua_pushlstring(L, it.key().data(), it.key().size());
            push(it.value());
            lua_rawset(L, -3);
        }
    }
}

namespace {

// Names the number subtype because compare treats 1 and 1.0 as different. Strings are shown in hex
// too, which makes unprintable bytes visible, and %.17g has enough digits to tell any two doubles
// apart.
std::string Describe(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return "integer " + std::to_string(lua_tointeger(L, idx));
            {
                char buf[64];
                std::snprintf(buf, sizeof(buf), "float %.17g", lua_tonumber(L, idx));
                return buf;
            }
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            return "string '" + std::string(s, n) + "' (" + ToHex(std::string(s, n)) + ")";
        }
        default: return luaL_typename(L, idx);
    }
}

// Needs an absolute index, since the loop pushes keys and values above the table. lua_next ignores
// metatables, so defaults supplied through __index are not counted.
int CountKeys(lua_State* L, int idx) {
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        ++n;
        lua_pop(L, 1);
    }
    return n;
}

}  // namespace

// Differences inside tables are collected, one line each with a path such as $.items[2].id,
// instead of ending at the first. Tables are read raw, so a value that only a metatable supplies
// counts as absent.
std::string PbLua::compare(int idx, const json& e, int self, const std::string& path) {
    lua_State* L = state_.get();
    idx = lua_absindex(L, idx);
    luaL_checkstack(L, 8, "compare");
    const std::string got = Describe(L, idx);
    auto mismatch = [&](const std::string& want) { return path + ": expected " + want + ", got " + got + "\n"; };
    switch (e.type()) {
        case json::value_t::null: return lua_isnil(L, idx) ? "" : mismatch("nil");
        case json::value_t::boolean:
            return lua_isboolean(L, idx) && lua_toboolean(L, idx) == e.get<bool>() ? "" : mismatch(e.dump());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: {
            const auto want =
                e.is_number_unsigned() ? static_cast<lua_Integer>(e.get<std::uint64_t>()) : e.get<std::int64_t>();
            return lua_isinteger(L, idx) && lua_tointeger(L, idx) == want ? "" : mismatch("integer " + e.dump());
        }
        case json::value_t::number_float: {
            const double want = e.get<double>();
            if (lua_type(L, idx) != LUA_TNUMBER || lua_isinteger(L, idx)) return mismatch("float " + e.dump());
            const double have = lua_tonumber(L, idx);
            // -0.0 == 0.0 holds in C++, so the sign bits are compared as well.
            return have == want && std::signbit(have) == std::signbit(want) ? "" : mismatch("float " + e.dump());
        }
        case json::value_t::string: {
            const auto& want = e.get_ref<const std::string&>();
            if (want == "$self") return self && lua_rawequal(L, idx, self) ? "" : mismatch("$self");
            std::size_t n = 0;
            // The type is tested first because lua_tolstring converts a number in place, which
            // would let 5 pass for "5".
            const char* s = lua_type(L, idx) == LUA_TSTRING ? lua_tolstring(L, idx, &n) : nullptr;
            return s && std::string(s, n) == want ? "" : mismatch("'" + want + "'");
        }
        case json::value_t::array: {
            if (!lua_istable(L, idx)) return mismatch("array " + e.dump());
            std::string out;
            int present = 0;  // null entries are holes of the Lua table
            // For [1, null, 3] two keys are expected, and entry 2 must read back as nil. The count
            // also catches surplus keys, which the loop below never visits.
            for (const auto& item : e) present += item.is_null() ? 0 : 1;
            if (CountKeys(L, idx) != present) out += mismatch(std::to_string(present) + " keys");
            for (std::size_t i = 0; i < e.size(); ++i) {
                lua_rawgeti(L, idx, static_cast<lua_Integer>(i + 1));
                out += compare(-1, e[i], self, path + "[" + std::to_string(i + 1) + "]");
                lua_pop(L, 1);
            }
            return out;
        }
        default: break;
    }
    if (e.contains("$int")) {
        const lua_Integer want = std::stoll(e["$int"].get<std::string>());
        return lua_isinteger(L, idx) && lua_tointeger(L, idx) == want ? "" : mismatch("integer " + e.dump());
    }
    if (e.contains("$float")) {
        if (lua_type(L, idx) != LUA_TNUMBER || lua_isinteger(L, idx)) return mismatch(e.dump());
        const double have = lua_tonumber(L, idx);
        const std::string f = e["$float"];
        const bool ok = f == "nan" ? std::isnan(have) : f == "inf" ? have == HUGE_VAL : have == -HUGE_VAL;
        return ok ? "" : mismatch(e.dump());
    }
    if (e.contains("$bytes")) {
        const std::string want = FromHex(e["$bytes"]);
        std::size_t n = 0;
        const char* s = lua_type(L, idx) == LUA_TSTRING ? lua_tolstring(L, idx, &n) : nullptr;
        return s && std::string(s, n) == want ? "" : mismatch("bytes " + e["$bytes"].get<std::string>());
    }
    if (e.contains("$userdata")) {
        // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves
        // the stack balanced. Past it, both the metatable and its __name have to be popped.
        if (!lua_isuserdata(L, idx) || !lua_getmetatable(L, idx)) return mismatch(e.dump());
        lua_getfield(L, -1, "__name");
        const bool ok = lua_type(L, -1) == LUA_TSTRING && e["$userdata"].get<std::string>() == lua_tostring(L, -1);
        lua_pop(L, 2);
        return ok ? "" : mismatch(e.dump());
    }
    if (!lua_istable(L, idx)) return mismatch("table " + e.dump());
    std::string out;
    if (e.contains("$map")) {
        const auto& entries = e["$map"];
        if (CountKeys(L, idx) != static_cast<int>(entries.size()))
            out += mismatch(std::to_string(entries.size()) + " keys");
        for (const auto& kv : entries) {
            // Building the key with push gives it the same Lua type as in an input table, so
            // integer and boolean keys are found.
            push(kv[0]);
            lua_rawget(L, idx);
            out += compare(-1, kv[1], self, path + "[" + kv[0].dump() + "]");
            lua_pop(L, 1);
        }
        return out;
    }
    if (CountKeys(L, idx) != static_cast<int>(e.size()))
        out += mismatch(std::to_string(e.size()) + " keys " + e.dump());
    for (auto it = e.begin(); it != e.end(); ++it) {
        lua_pushlstring(L, it.key().data(), it.key().size());
        lua_rawget(L, idx);
        out += compare(-1, it.value(), self, path + "." + it.key());
        lua_pop(L, 1);
    }
    return out;
}

bool PbLua::run(const std::string& chunk, int nargs, int* count, std::string* error) {
    lua_State* L = state_.get();
    // Everything above base belongs to this call: first the arguments, later the results. Both
    // failure paths cut the stack back to it, so the arguments are gone even when the chunk does
    // not compile.
    const int base = lua_gettop(L) - nargs;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=case") != LUA_OK) {
        *error = lua_tostring(L, -1);
        lua_settop(L, base);
        return false;
    }
    // lua_pcall expects the function below its arguments. With base 0 and two arguments, the chunk
    // moves from index 3 to index 1.
    lua_insert(L, base + 1);
    if (lua_pcall(L, nargs, LUA_MULTRET, 0) != LUA_OK) {
        *error = lua_type(L, -1) == LUA_TSTRING ? StripPosition(lua_tostring(L, -1)) : "(non-string error)";
        lua_settop(L, base);
        return false;
    }
    *count = lua_gettop(L) - base;
    // *error is not written on success, so a caller that checks the text instead of the result
    // must pass in an empty string.
    return true;
}

}  // namespace pbtest
