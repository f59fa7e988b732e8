// Lua registration of the launch subsystem's classes.
#include "binding/Class.h"
#include "launch/LoggerHelper.h"
#include "launch/chain/GameLaunch.h"
#include "lua/ShellRegistration.h"

namespace {

void RegisterGameLaunch(binding::LuaEnv& env) {
    binding::Class<GameLaunch>(env, "GameLaunch")
        .Base<engine::Component>()
        .Method("StartCheckUpdate", &GameLaunch::StartCheckUpdate);
}

}  // namespace

void RegisterLaunchClasses(binding::LuaEnv& env) {
    RegisterGameLaunch(env);
    binding::Class<LoggerHelper>(env, "LoggerHelper")
        .Method("Dispose", &LoggerHelper::Dispose)
        .StaticMethod("LogToMainThread", [](int type, std::string msg) {
            LoggerHelper::LogToMainThread(static_cast<LoggerHelper::LOG_TYPE>(type), std::move(msg));
        });
}
