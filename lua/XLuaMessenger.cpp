/*
 * Converts loosely typed Lua values to the parameter types of typed listeners and carries events
 * from Lua to Messenger. CreateDelegate wraps a Lua function using the type registered for its
 * event, while Broadcast reads the type kept with the listener in Messenger's table. Both CastType
 * and Broadcast go through CastValue, which resolves the type and lets PushConverted do the
 * conversion on the stack. Conversion failures travel as C++ exceptions inside this code and end
 * as log lines or Lua errors.
 */
#include "lua/XLuaMessenger.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "binding/ObjectHandle.h"
#include "binding/TypeTable.h"
#include "launch/Logger.h"
#include "lua/ListenerType.h"
#include "lua/Messenger.h"

// Event name to listener type. An entry must be here before CreateDelegate is called for that
// event; Broadcast does not consult it.
std::map<std::string, binding::TypeRef> XLuaMessenger::MessageNameTypeMap;

namespace {

// The runtime type name of a Lua value, for diagnostics.
std::string ValueTypeName(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL: return "null";
        case LUA_TBOOLEAN: return "System.Boolean";
        case LUA_TNUMBER: return lua_isinteger(L, idx) ? "System.Int64" : "System.Double";
        case LUA_TSTRING: return "System.String";
        case LUA_TTABLE: return "LuaTable";
        case LUA_TFUNCTION: return "LuaFunction";
        default: break;
    }
    if (binding::ObjectHandle* h = binding::ToHandle(L, idx)) return binding::TypeTable::DisplayName(h->type);
    return luaL_typename(L, idx);
}

std::string ValueText(lua_State* L, int idx) {
    if (lua_isnil(L, idx)) return "null";
    size_t len = 0;
    // luaL_tolstring pushes its result and leaves the value itself alone. The bytes are copied
    // before the pop, after which the pointer may no longer be valid.
    const char* s = luaL_tolstring(L, idx, &len);
    std::string text(s, len);
    lua_pop(L, 1);
    return text;
}

// Round half to even, as the standard numeric conversion of a float to an integer does.
double RoundEven(double v) { return v - std::remainder(v, 1.0); }

template <class I>
lua_Integer ToIntegral(lua_State* L, int idx) {
    double v = 0;
    // Integers are compared as integers, because a double cannot hold every value above 2^53. For
    // uint8_t 255 passes, while 256 and -1 throw.
    if (lua_isinteger(L, idx)) {
        const lua_Integer i = lua_tointeger(L, idx);
        if constexpr (std::is_unsigned_v<I>) {
            if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<I>::max())
                throw std::overflow_error("Value was either too large or too small");
        } else {
            if (i < std::numeric_limits<I>::min() || i > std::numeric_limits<I>::max())
                throw std::overflow_error("Value was either too large or too small");
        }
        return i;
    }
    switch (lua_type(L, idx)) {
        // Ties go to the even side: 2.5 becomes 2 and 3.5 becomes 4. The range is tested at the
        // end, on the rounded value.
        case LUA_TNUMBER: v = RoundEven(lua_tonumber(L, idx)); break;
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? 1 : 0;
        case LUA_TSTRING: {
            const char* s = lua_tostring(L, idx);
            char* end = nullptr;
            errno = 0;
            const long long parsed = std::strtoll(s, &end, 10);
            while (end && (*end == ' ' || *end == '\t')) ++end;
            // Trailing spaces and tabs have been skipped, so "12 " gives 12, while "12.5" stops at
            // the dot and throws.
            if (end == s || *end != '\0' || errno == ERANGE)
                throw std::invalid_argument("Input string was not in a correct format.");
            v = static_cast<double>(parsed);
            // The upper limit is compared as unsigned, so one test fits signed and unsigned
            // targets; checking parsed > 0 first keeps a negative number from turning into a huge
            // one.
            if (parsed < static_cast<long long>(std::numeric_limits<I>::min()) ||
                (parsed > 0 && static_cast<unsigned long long>(parsed) >
                                   static_cast<unsigned long long>(std::numeric_limits<I>::max()))) {
                throw std::overflow_error("Value was either too large or too small");
            }
            return static_cast<lua_Integer>(parsed);
        }
        default: throw std::invalid_argument("Invalid cast");
    }
    // The upper bound is open: for uint8_t it is 256. For int64_t the maximum already rounds up to
    // 2^63 as a double, so the test must be >= to refuse 2^63, which would not fit the cast.
    // Infinity and NaN fail the first part.
    if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<I>::min()) ||
        v >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
        throw std::overflow_error("Value was either too large or too small");
    }
    return static_cast<lua_Integer>(v);
}

lua_Number ToFloating(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER: return lua_tonumber(L, idx);
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? 1 : 0;
        case LUA_TSTRING: {
            const char* s = lua_tostring(L, idx);
            char* end = nullptr;
            const double v = std::strtod(s, &end);
            if (end == s || *end != '\0') throw std::invalid_argument("Input string was not in a correct format.");
            return v;
        }
        default: throw std::invalid_argument("Invalid cast");
    }
}

// Pushes the value at idx converted to the basic type `t`; throws when it does not convert.
void PushConverted(lua_State* L, std::type_index t, int idx) {
    using std::int16_t, std::int32_t, std::int64_t, std::int8_t, std::uint16_t, std::uint32_t, std::uint64_t,
        std::uint8_t;
    // A conversion pushes one value or throws before pushing, which CastValue relies on for its
    // lua_replace. idx must be absolute, because a push shifts what a negative index means.
    if (t == typeid(std::string)) {
        if (lua_isnil(L, idx)) {
            lua_pushnil(L);
            return;
        }
        if (lua_type(L, idx) == LUA_TBOOLEAN) {
            lua_pushstring(L, lua_toboolean(L, idx) ? "True" : "False");
            return;
        }
        if (lua_type(L, idx) == LUA_TNUMBER && !lua_isinteger(L, idx)) {
            const double v = lua_tonumber(L, idx);
            // 3.0 is written as "3", not Lua's "3.0"; 2.5 goes on to luaL_tolstring. The 1e15
            // limit keeps the cast to an integer in range.
            if (v == std::floor(v) && std::fabs(v) < 1e15) {
                lua_pushfstring(L, "%I", static_cast<lua_Integer>(v));
                return;
            }
        }
        size_t len = 0;
        const char* s = luaL_tolstring(L, idx, &len);
        (void)s;
        return;
    }
    if (lua_isnil(L, idx)) throw std::invalid_argument("Null object cannot be converted to a value type.");
    if (t == typeid(bool)) {
        if (lua_type(L, idx) == LUA_TBOOLEAN) {
            lua_pushboolean(L, lua_toboolean(L, idx));
            return;
        }
        if (lua_type(L, idx) == LUA_TNUMBER) {
            lua_pushboolean(L, lua_tonumber(L, idx) != 0);
            return;
        }
        if (lua_type(L, idx) == LUA_TSTRING) {
            std::string s = lua_tostring(L, idx);
            for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true" || s == "false") {
                lua_pushboolean(L, s == "true");
                return;
            }
            throw std::invalid_argument("String was not recognized as a valid Boolean.");
        }
        throw std::invalid_argument("Invalid cast");
    }
    if (t == typeid(float) || t == typeid(double)) {
        const lua_Number v = ToFloating(L, idx);
        lua_pushnumber(L, t == typeid(float) ? static_cast<lua_Number>(static_cast<float>(v)) : v);
        return;
    }
    // A char goes to Lua as its code, 0 to 65535. A string is parsed as digits, so "65" gives 65
    // and "A" throws.
    if (t == typeid(char)) {
        lua_pushinteger(L, ToIntegral<std::uint16_t>(L, idx));
        return;
    }
    if (t == typeid(int8_t)) {
        lua_pushinteger(L, ToIntegral<int8_t>(L, idx));
        return;
    }
    if (t == typeid(uint8_t)) {
        lua_pushinteger(L, ToIntegral<uint8_t>(L, idx));
        return;
    }
    if (t == typeid(int16_t)) {
        lua_pushinteger(L, ToIntegral<int16_t>(L, idx));
        return;
    }
    if (t == typeid(uint16_t)) {
        lua_pushinteger(L, ToIntegral<uint16_t>(L, idx));
        return;
    }
    if (t == typeid(int32_t)) {
        lua_pushinteger(L, ToIntegral<int32_t>(L, idx));
        return;
    }
    if (t == typeid(uint32_t)) {
        lua_pushinteger(L, ToIntegral<uint32_t>(L, idx));
        return;
    }
    if (t == typeid(int64_t) || t == typeid(long long)) {
        lua_pushinteger(L, ToIntegral<int64_t>(L, idx));
        return;
    }
    // Takes the signed path: Lua integers are signed, so an unsigned value above 2^63-1 arrives as
    // a negative one and passes with its bits unchanged. A check against the uint64_t range would
    // refuse it.
    if (t == typeid(uint64_t) || t == typeid(unsigned long long)) {
        lua_pushinteger(L, ToIntegral<int64_t>(L, idx));
        return;
    }
    throw std::invalid_argument("Invalid cast");
}

std::string Diagnostic(lua_State* L, int first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ", ";
        text += Logger::Format("arg{0} = {1}, typeof(arg{0}) = {2}", i + 1, ValueText(L, first + i),
                               ValueTypeName(L, first + i));
    }
    return text;
}

}  // namespace

bool XLuaMessenger::CastValue(lua_State* L, const binding::TypeRef& type, int idx, bool* failed) {
    idx = lua_absindex(L, idx);
    const binding::TypeRef resolved = lua_host::ResolveBasicType(type);
    // Not a failure: the value stays as it is and `failed` is untouched, so callers must start it
    // at false.
    if (!lua_host::IsBasicType(resolved)) return false;
    std::string failure;
    try {
        PushConverted(L, resolved.type, idx);
        lua_replace(L, idx);
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failed) *failed = true;
    Logger::LogError("{0} : {1}", failure,
                     Logger::Format("Unknow cast type : {0}, valueObj type : {1}", lua_host::TypeDisplayName(resolved),
                                    ValueTypeName(L, idx)));
    return false;
}

int XLuaMessenger::CastType(lua_State* L) {
    std::string error;
    {
        try {
            binding::TypeRef type = binding::Get<binding::TypeRef>(L, 1);
            // Leaves exactly two slots: extra arguments go and a missing value becomes nil, so the
            // top is the value returned. A failed cast is logged and the original value comes
            // back.
            lua_settop(L, 2);
            CastValue(L, type, 2);
            return 1;
        } catch (const std::exception& e) {
            error = std::string("XLuaMessenger.CastType: ") + e.what();
        }
    }
    // luaL_error does not return, so it is called once the exception handler has been left.
    return luaL_error(L, "%s", error.c_str());
}

int XLuaMessenger::CreateDelegate(lua_State* L) {
    std::string error;
    {
        try {
            const std::string eventType = binding::Get<std::string>(L, 1);
            auto it = MessageNameTypeMap.find(eventType);
            // An unregistered event gives nil and a log line, while a registered type that is not
            // a listener raises a Lua error.
            if (it == MessageNameTypeMap.end()) {
                Logger::LogError("You should register eventType : {0} first!", eventType);
                lua_pushnil(L);
                return 1;
            }
            auto type = lua_host::ListenerType::FromTypeRef(it->second);
            if (!type) throw std::invalid_argument("not a listener type: " + lua_host::TypeDisplayName(it->second));
            binding::Push(L, lua_host::Delegate::OfLua(*type, L, 2));
            return 1;
        } catch (const std::exception& e) {
            error = std::string("XLuaMessenger.CreateDelegate: ") + e.what();
        }
    }
    return luaL_error(L, "%s", error.c_str());
}

void XLuaMessenger::AddListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler) {
    Messenger::AddListener(eventType, handler);
}

void XLuaMessenger::RemoveListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler) {
    Messenger::RemoveListener(eventType, handler);
}

int XLuaMessenger::Broadcast(lua_State* L) {
    std::string error;
    {
        const int count = lua_gettop(L) - 1;
        std::string eventType;
        try {
            eventType = binding::Get<std::string>(L, 1);
            if (count < 1 || count > 3) throw std::invalid_argument("one to three arguments expected");
        } catch (const std::exception& e) {
            error = std::string("XLuaMessenger.Broadcast: ") + e.what();
        }
        if (error.empty()) {
            auto it = Messenger::eventTable.find(eventType);
            if (it == Messenger::eventTable.end()) return 0;
            // DropInert may remove the entry, so the event is looked up again. An event without an
            // entry returns quietly.
            Messenger::DropInert(eventType);
            it = Messenger::eventTable.find(eventType);
            if (it == Messenger::eventTable.end()) return 0;
            // A copy, because a handler may add or remove listeners while the loop below runs.
            const Messenger::Listener listener = it->second;
            try {
                // Conversion is skipped when the listener type has fewer parameters than values
                // given. With parameters int and string, the values "7" and 5 become 7 and "5".
                if (listener.type && static_cast<int>(listener.type->args.size()) >= count) {
                    for (int i = 0; i < count; ++i) {
                        // The cast works on a copy, so a value that does not convert is still
                        // there unchanged for the log.
                        lua_pushvalue(L, 2 + i);
                        bool failed = false;
                        if (CastValue(L, listener.type->args[static_cast<std::size_t>(i)], -1, &failed))
                            lua_replace(L, 2 + i);
                        else lua_pop(L, 1);
                        // A value the listener's type cannot take never reaches the listeners.
                        if (failed)
                            throw std::invalid_argument("argument " + std::to_string(i + 1) +
                                                        " does not convert to the listener's type");
                    }
                }
                if (!listener.type || listener.handlers.empty())
                    throw std::invalid_argument("the event has no listener");
                // An exception from one handler ends the loop, so later handlers miss this event.
                for (const auto& h : listener.handlers) h->CallFromLua(L, 2, count);
                return 0;
            } catch (const std::exception& e) {
                // The cause goes to the log with the values as they stand now, earlier ones
                // perhaps already converted; Lua gets the event's signature text as the error.
                Logger::LogError("{0}:{1}", e.what(), Diagnostic(L, 2, count));
                error = Messenger::SignatureText(eventType);
            }
        }
    }
    return luaL_error(L, "%s", error.c_str());
}
