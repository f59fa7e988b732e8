/*
 * Runs the Lua host on script files that a test writes into a temporary folder. SetUp resets the
 * shared engine, messenger and hook state and installs a script source in two steps, one mapping a
 * package path to an asset name and one reading that asset. Script has to write a module before
 * the host loads it; the record helper it puts in front appends lines to a file that Trace reads
 * back. Eval and RoutineOf look into the host's environment, and Step moves the engine on.
 */
#include "tests/lua/LuaHostFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <lua.hpp>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "binding/LuaRoutine.h"
#include "engine/runtime/Engine.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "tests/support/LuaEval.h"

namespace fs = std::filesystem;

namespace luatest {

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

void LuaHostFixture::SetUp() {
    engine::Engine::Reset();
    Messenger::Reset();
    binding::HookRegistry::ClearAll();
    const fs::path root = dir.path();
    XLuaManager::SetScriptSource(XLuaManager::ScriptSource{
        [this, root](const std::string& packagePath) -> std::optional<std::string> {
            requested.push_back(packagePath);
            // A path listed through MapOnly gets an asset name even without a file. The second
            // function then finds nothing to read, which gives the case of a mapped script with no
            // asset.
            const bool mapped = std::find(mappedOnly.begin(), mappedOnly.end(), packagePath) != mappedOnly.end();
            if (!mapped && !fs::exists(root / packagePath)) return std::nullopt;
            return "Assets/AssetsPackage/" + packagePath;
        },
        [root](const std::string& assetName) -> std::optional<std::string> {
            // Cuts off the prefix the first function added, so the asset name must begin with it.
            const fs::path file = root / assetName.substr(std::string("Assets/AssetsPackage/").size());
            if (!fs::exists(file)) return std::nullopt;
            return ReadFile(file);
        }});
}

void LuaHostFixture::TearDown() {
    engine::Engine::Reset();
    Messenger::Reset();
    binding::HookRegistry::ClearAll();
    // The installed functions capture this fixture, so they must not stay behind after it is gone.
    XLuaManager::SetScriptSource({});
}

void LuaHostFixture::Script(const std::string& moduleName, const std::string& text) {
    std::string path = moduleName;
    std::replace(path.begin(), path.end(), '.', '/');
    const fs::path file = dir.path() / "Lua" / (path + ".lua.bytes");
    fs::create_directories(file.parent_path());
    const std::string prelude = "local function record(s) local f = assert(io.open([[" +
                                (dir.path() / "trace.txt").string() +
                                "]], 'a')) f:write(tostring(s), '\\n') f:close() end\n";
    std::ofstream(file, std::ios::binary) << prelude << text;
}

void LuaHostFixture::MapOnly(const std::string& packagePath) { mappedOnly.push_back(packagePath); }

std::vector<std::string> LuaHostFixture::Trace() const {
    std::vector<std::string> lines;
    std::ifstream in(dir.path() / "trace.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void LuaHostFixture::ClearTrace() { fs::remove(dir.path() / "trace.txt"); }

engine::Routine LuaHostFixture::RoutineOf(const std::string& name) {
    binding::LuaEnv* env = host()->GetLuaEnv();
    // Held from the push to the pop, so other users of the lock cannot touch the stack in between.
    std::lock_guard lock(env->Mutex());
    lua_getglobal(env->L(), name.c_str());
    engine::Routine routine = binding::Get<engine::Routine>(env->L(), -1);
    lua_pop(env->L(), 1);
    return routine;
}

std::string LuaHostFixture::Eval(const std::string& expression) {
    return testsupport::EvalLua(host()->GetLuaEnv(), expression);
}

void LuaHostFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(dt);
}

XLuaManager* LuaHostFixture::host() { return XLuaManager::Instance(); }

}  // namespace luatest
