// Replays every known answer of tests/data/crypt/crypt.tsv (recorded from the reference module)
// through the real Lua: each row is one call `crypt.NAME(args...)` from a Lua chunk, so argument
// errors name the function the way scripts see them.
#include "modules/crypt/CryptModule.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads a tab-separated table of calls and expected answers once and replays it in a real Lua
// state, with one parameterized test per function name. The names come from the table itself, and
// each test goes through the cached rows again to pick those of its function. Replay turns the
// argument column into Lua values, makes the call in protected mode and writes the outcome in the
// notation of the result column, hex for a string or ERROR_MARK and the message for an error.
// Comparing two strings then decides a row.
struct VectorRow {
    int line = 0;
    std::string function;
    std::string args;
    std::string result;
    std::string note;
};

const char* const VECTOR_FILE = GAMESHELL_SOURCE_DIR "/tests/data/crypt/crypt.tsv";
constexpr const char* ERROR_MARK = "ERROR: ";
// Chunk name and line of the calling chunk: luaL_error puts them in front of every message.
constexpr const char* CALLER_PREFIX = "vector:1: ";

// Keeps empty pieces: "a,,b" gives three parts and an empty text gives one. PushToken relies on
// this, because an empty token is how a row passes an empty string.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::vector<VectorRow> LoadRows() {
    std::vector<VectorRow> rows;
    std::ifstream in(VECTOR_FILE);
    std::string text;
    // The counter also advances over blank lines and comments, so a reported number is the real
    // line in the file.
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        const auto columns = Split(text, '\t');
        if (columns.size() < 3) {
            ADD_FAILURE() << VECTOR_FILE << ":" << line << ": fewer than three columns";
            continue;
        }
        rows.push_back({line, columns[0], columns[1], columns[2], columns.size() > 3 ? columns[3] : ""});
    }
    return rows;
}

// Loaded on first use, since FunctionNames needs the rows to create the tests before a test body
// runs.
const std::vector<VectorRow>& Rows() {
    static const std::vector<VectorRow> rows = LoadRows();
    return rows;
}

// The set leaves each name once, which matters because the names also become test names and those
// must not repeat.
std::vector<std::string> FunctionNames() {
    std::set<std::string> names;
    for (const auto& row : Rows()) names.insert(row.function);
    return {names.begin(), names.end()};
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The loop variable must be unsigned: where char is signed, a byte such as 0xAF would be
    // negative and index outside the digits. Here it gives 10 and 15, "af".
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Pushes one argument token (see tests/data/crypt/README.md); false when the token is malformed.
bool PushToken(lua_State* L, const std::string& token) {
    if (token == "!nil") {
        lua_pushnil(L);
    } else if (token == "!true") {
        lua_pushboolean(L, 1);
    } else if (token == "!table") {
        lua_newtable(L);
    } else if (!token.empty() && token[0] == '#') {
        // A dot selects a Lua float and its absence an integer, so "#15" and "#15.0" reach the
        // function as different number subtypes.
        const std::string number = token.substr(1);
        if (number.find('.') != std::string::npos) {
            lua_pushnumber(L, std::stod(number));
        } else {
            lua_Integer value = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
            // The whole text must be consumed, so "#12x" is refused instead of being read as 12.
            if (error != std::errc() || end != number.data() + number.size()) return false;
            lua_pushinteger(L, value);
        }
    } else {
        if (token.size() % 2 != 0) return false;
        const std::string bytes = FromHex(token);
        lua_pushlstring(L, bytes.data(), bytes.size());
    }
    return true;
}

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

class CryptVectors : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(L_);
        luaL_openlibs(L_.get());
        lua_getglobal(L_.get(), "package");
        lua_getfield(L_.get(), -1, "preload");
        // A preload entry lets the chunk's require find the module without searching for files.
        lua_pushcfunction(L_.get(), luaopen_crypt);
        lua_setfield(L_.get(), -2, "crypt");
        lua_pop(L_.get(), 2);
    }

    // Runs the row's call and returns what the table's result column would say for it.
    std::string Replay(const VectorRow& row) {
        lua_State* L = L_.get();
        // Each way out of Replay restores this stack height, so a failed row leaves nothing behind
        // for the next one.
        const int base = lua_gettop(L);
        // Not a tail call: a tail call would lose the name that argument errors report.
        const std::string chunk = "local crypt = require 'crypt'; local r = crypt." + row.function + "(...); return r";
        // The leading "=" makes Lua use the rest as the chunk name unchanged. Together with the
        // one-line chunk this produces exactly CALLER_PREFIX.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=vector") != LUA_OK) return "chunk: " + Pop(L, base);
        int argc = 0;
        // A dash means no arguments at all, unlike an empty column, which is one empty string.
        if (row.args != "-") {
            for (const auto& token : Split(row.args, ',')) {
                if (!PushToken(L, token)) {
                    lua_settop(L, base);
                    return "bad token: " + token;
                }
                ++argc;
            }
        }
        if (lua_pcall(L, argc, 1, 0) != LUA_OK) {
            std::string message = Pop(L, base);
            if (message.rfind(CALLER_PREFIX, 0) == 0) message.erase(0, std::char_traits<char>::length(CALLER_PREFIX));
            return ERROR_MARK + message;
        }
        // The type is checked strictly because lua_tolstring would also convert a number, and a
        // wrong result type could pass as text.
        if (lua_type(L, -1) != LUA_TSTRING) {
            const std::string type = luaL_typename(L, -1);
            lua_settop(L, base);
            return "returned a " + type;
        }
        return ToHex(Pop(L, base));
    }

private:
    // Copies the value before the stack is cut, since Lua guarantees the pointer only while the
    // value is on the stack. The explicit size preserves zero bytes inside binary results.
    static std::string Pop(lua_State* L, int base) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        std::string value = text ? std::string(text, size) : std::string("(not a string)");
        lua_settop(L, base);
        return value;
    }

    std::unique_ptr<lua_State, LuaCloser> L_{luaL_newstate()};
};

// Without rows the parameterized suite has no instances, and the allowance at the end of the file
// keeps that from failing. This test reports the missing or empty table instead.
TEST(CryptVectorFile, LoadsKnownAnswers) {
    std::ifstream in(VECTOR_FILE);
    ASSERT_TRUE(in.good()) << "missing " << VECTOR_FILE;
    EXPECT_FALSE(Rows().empty());
}

TEST_P(CryptVectors, EveryRowMatchesTheReference) {
    int checked = 0;
    for (const auto& row : Rows()) {
        if (row.function != GetParam()) continue;
        SCOPED_TRACE("crypt.tsv:" + std::to_string(row.line) + " " + row.function + "(" + row.args + ") " + row.note);
        EXPECT_EQ(Replay(row), row.result);
        ++checked;
    }
    std::cout << GetParam() << ": " << checked << " rows replayed\n";
}

INSTANTIATE_TEST_SUITE_P(Crypt, CryptVectors, ::testing::ValuesIn(FunctionNames()),
                         [](const auto& p) { return p.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CryptVectors);

}  // namespace
