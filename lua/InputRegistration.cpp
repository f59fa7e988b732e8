// Input as scripts read it: touches with their phases, keys by code or name, the mouse, the text
// typed this frame, and the injection of each (what the window, the player's options and tests
// feed the frame loop), plus the system information and the system language.
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/Enum.h"
#include "binding/LuaStack.h"
#include "binding/ValueTypes.h"
#include "engine/core/Vector3.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/SystemInfo.h"
#include "lua/ShellRegistration.h"

// Input.touches: this frame's touches as the runtime's array of Engine.Touch (0-based, Length,
// pairs), made through native.System.Array so scripts get the same container as everywhere else.
struct TouchArray {};

template <>
struct binding::Convert<TouchArray> {
    static void Push(lua_State* L, const TouchArray&) {
        const auto& touches = engine::Input::touches();
        PushCreateInstance(L);
        if (lua_isfunction(L, -1)) {
            lua_pushstring(L, "Engine.Touch");
            lua_pushinteger(L, static_cast<lua_Integer>(touches.size()));
            lua_call(L, 2, 1);
        } else {
            // Without the runtime's containers (never in the shell): a plain sequence.
            lua_pop(L, 1);
            lua_createtable(L, static_cast<int>(touches.size()), 0);
        }
        const lua_Integer base = lua_getmetatable(L, -1) ? (lua_pop(L, 1), 0) : 1;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            binding::Convert<std::shared_ptr<engine::Touch>>::Push(L, std::make_shared<engine::Touch>(touches[i]));
            lua_seti(L, -2, static_cast<lua_Integer>(i) + base);
        }
    }

    // Read-only: scripts never hand the array back.
    static TouchArray Get(lua_State* L, int idx) { ThrowConversion(L, idx, "nothing (Input.touches is read-only)"); }

private:
    // native.System.Array.CreateInstance, or nil.
    static void PushCreateInstance(lua_State* L) {
        lua_getglobal(L, "native");
        for (const char* name : {"System", "Array", "CreateInstance"}) {
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                lua_pushnil(L);
                return;
            }
            lua_getfield(L, -1, name);
            lua_remove(L, -2);
        }
    }
};

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;

struct InputFacade {};
struct SystemInfoFacade {};

KeyCode KeyNamed(const std::string& name) {
    if (auto key = engine::KeyCodeFromName(name)) return *key;
    throw std::invalid_argument("Input Key named: " + name + " is unknown");
}

const std::string& AxisNamed(const std::string& name) {
    if (!Input::HasAxis(name)) throw std::invalid_argument("Input Axis " + name + " is not setup.");
    return name;
}

const std::string& ButtonNamed(const std::string& name) {
    if (!Input::HasAxis(name)) throw std::invalid_argument("Input Button " + name + " is not setup.");
    return name;
}

TouchPhase PhaseOf(int phase) {
    if (phase < static_cast<int>(TouchPhase::Began) || phase > static_cast<int>(TouchPhase::Canceled))
        throw std::out_of_range("not a touch phase: " + std::to_string(phase));
    return static_cast<TouchPhase>(phase);
}

Touch MakeTouch(int fingerId, int phase, float x, float y, int tapCount) {
    Touch t;
    t.fingerId = fingerId;
    t.phase = PhaseOf(phase);
    t.position = {x, y};
    t.tapCount = tapCount;
    return t;
}

// native.Engine.KeyCode: every key's name to its number.
void RegisterKeyCodes(binding::LuaEnv& env) {
    binding::TypeTable::Declare(typeid(KeyCode), "Engine.KeyCode", {}, false);
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    binding::PushClassTable(L, "Engine.KeyCode");
    for (const auto& [name, code] : engine::KeyCodeNames()) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, static_cast<lua_Integer>(code));
        lua_rawset(L, -3);
    }
}

// native.Engine.SystemLanguage: every language's name to itself, since Application.systemLanguage
// answers the name (the key of the game's language tables); the two compare with ==.
void RegisterSystemLanguages(binding::LuaEnv& env) {
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    binding::PushClassTable(L, "Engine.SystemLanguage");
    for (int i = 0; i <= static_cast<int>(engine::SystemLanguage::Unknown); ++i) {
        const std::string_view name = engine::SystemLanguageName(static_cast<engine::SystemLanguage>(i));
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -1);
        lua_rawset(L, -3);
    }
}

void RegisterTouch(binding::LuaEnv& env) {
    binding::Enum<TouchPhase>(env, "Engine.TouchPhase",
                              {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
    binding::Class<Touch>(env, "Engine.Touch")
        .Property("fingerId", [](Touch& t) { return t.fingerId; })
        .Property("position", [](Touch& t) { return t.position; })
        .Property("deltaPosition", [](Touch& t) { return t.deltaPosition; })
        .Property("phase", [](Touch& t) { return t.phase; })
        .Property("tapCount", [](Touch& t) { return t.tapCount; })
        .Property("deltaTime", [](Touch& t) { return t.deltaTime; });
}

void RegisterInput(binding::LuaEnv& env) {
    binding::Class<InputFacade>(env, "Engine.Input")
        .StaticProperty("touchCount", [] { return Input::touchCount(); })
        .StaticProperty("touches", [] { return TouchArray{}; })
        .StaticProperty("touchSupported", [] { return true; })
        .StaticProperty("multiTouchEnabled", [] { return true; })
        .StaticProperty("mousePresent", [] { return true; })
        .StaticMethod("GetTouch",
                      [](int index) {
                          if (index < 0 || index >= Input::touchCount())
                              throw std::out_of_range("Index out of bounds: " + std::to_string(index));
                          return Input::GetTouch(index);
                      })
        // A three-component vector, z 0, as game code expects of the mouse position.
        .StaticProperty("mousePosition",
                        [] {
                            const engine::Vector2 p = Input::mousePosition();
                            return engine::Vector3(p.x, p.y, 0);
                        })
        .StaticMethod("GetMouseButtonDown", [](int button) { return Input::GetMouseButtonDown(button); })
        .StaticMethod("GetMouseButtonUp", [](int button) { return Input::GetMouseButtonUp(button); })
        .StaticMethod(
            "GetKey", [](KeyCode key) { return Input::GetKey(key); },
            [](const std::string& name) { return Input::GetKey(KeyNamed(name)); })
        .StaticMethod(
            "GetKeyDown", [](KeyCode key) { return Input::GetKeyDown(key); },
            [](const std::string& name) { return Input::GetKeyDown(KeyNamed(name)); })
        .StaticMethod(
            "GetKeyUp", [](KeyCode key) { return Input::GetKeyUp(key); },
            [](const std::string& name) { return Input::GetKeyUp(KeyNamed(name)); })
        .StaticProperty("anyKey", [] { return Input::anyKey(); })
        .StaticProperty("anyKeyDown", [] { return Input::anyKeyDown(); })
        .StaticProperty("inputString", [] { return Input::inputString(); })
        .StaticMethod("GetAxis", [](const std::string& name) { return Input::GetAxis(AxisNamed(name)); })
        .StaticMethod("GetAxisRaw", [](const std::string& name) { return Input::GetAxisRaw(AxisNamed(name)); })
        .StaticMethod("GetButton", [](const std::string& name) { return Input::GetButton(ButtonNamed(name)); })
        .StaticMethod("GetButtonDown", [](const std::string& name) { return Input::GetButtonDown(ButtonNamed(name)); })
        .StaticMethod("GetButtonUp", [](const std::string& name) { return Input::GetButtonUp(ButtonNamed(name)); })
        .StaticMethod(
            "InjectTouch",
            [](int fingerId, int phase, float x, float y) { Input::InjectTouch(MakeTouch(fingerId, phase, x, y, 0)); },
            [](int fingerId, int phase, float x, float y, int tapCount) {
                Input::InjectTouch(MakeTouch(fingerId, phase, x, y, tapCount));
            })
        .StaticMethod(
            "InjectKey", [](KeyCode key, bool down) { Input::InjectKey(key, down); },
            [](const std::string& name, bool down) { Input::InjectKey(KeyNamed(name), down); })
        .StaticMethod("InjectText", [](const std::string& text) { Input::InjectText(text); })
        .StaticMethod("InjectComposition", [](const std::string& text) { Input::InjectComposition(text); })
        .StaticProperty("compositionString", [] { return Input::compositionString(); });
}

void RegisterSystemInfo(binding::LuaEnv& env) {
    using S = engine::SystemInfo;
    binding::Class<SystemInfoFacade>(env, "Engine.SystemInfo")
        .StaticProperty("deviceModel", [] { return S::deviceModel(); })
        .StaticProperty("deviceName", [] { return S::deviceName(); })
        .StaticProperty("operatingSystem", [] { return S::operatingSystem(); })
        .StaticProperty("processorType", [] { return S::processorType(); })
        .StaticProperty("processorCount", [] { return S::processorCount(); })
        .StaticProperty("systemMemorySize", [] { return S::systemMemorySize(); })
        .StaticProperty("graphicsDeviceName", [] { return S::graphicsDeviceName(); })
        .StaticProperty("deviceUniqueIdentifier", [] { return S::deviceUniqueIdentifier(); });
}

}  // namespace

void RegisterInputClasses(binding::LuaEnv& env) {
    RegisterKeyCodes(env);
    RegisterSystemLanguages(env);
    RegisterTouch(env);
    RegisterInput(env);
    RegisterSystemInfo(env);
}
