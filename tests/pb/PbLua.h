#pragma once
// A real Lua state with the pb modules open as globals (pb, buffer, slice, conv, pbio) and the
// test schema loaded, plus conversions between the JSON notation of the known-answer file and
// Lua values.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace pbtest {

std::string DataPath(const std::string& name);
// A JSON file of tests/data/pb, parsed once.
const nlohmann::json& DataJson(const std::string& name);
std::string ReadFile(const std::string& path);
std::string FromHex(const std::string& hex);
std::string ToHex(const std::string& bytes);

struct LuaClose {
    void operator()(lua_State* L) const;
};

class PbLua {
public:
    PbLua();
    lua_State* L() const { return state_.get(); }

    // Resets the options to the library defaults, then applies `options` in order.
    void setOptions(const nlohmann::json& options);
    // Pushes the Lua value a JSON value stands for.
    void push(const nlohmann::json& value);
    // Pushes a JSON argument list as a table with its length in "n" (nil entries kept).
    void pushArgs(const nlohmann::json& args);
    // Compares the Lua value at `idx` with `expected`; empty when equal, else what differs.
    // `self` (an absolute index, or 0) is the object "$self" stands for.
    std::string compare(int idx, const nlohmann::json& expected, int self = 0, const std::string& path = "$");
    // Runs `chunk` with `args` as its varargs. Returns true and leaves the results on the stack
    // (their count in *count), or false with the error text (position prefix removed).
    bool run(const std::string& chunk, int nargs, int* count, std::string* error);

private:
    std::unique_ptr<lua_State, LuaClose> state_;
};

std::string StripPosition(const std::string& message);

}  // namespace pbtest
