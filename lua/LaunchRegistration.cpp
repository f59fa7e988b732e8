// Lua registration of the launch subsystem's classes.
#include "binding/Class.h"
#include "launch/LoggerHelper.h"
#include "lua/ShellRegistration.h"

void RegisterLaunchClasses(binding::LuaEnv& env) {
    binding::Class<LoggerHelper>(env, "LoggerHelper")
        .Method("Dispose", &LoggerHelper::Dispose)
        .StaticMethod("LogToMainThread", [](int type, std::string msg) {
            LoggerHelper::LogToMainThread(static_cast<LoggerHelper::LOG_TYPE>(type), std::move(msg));
        });
}
