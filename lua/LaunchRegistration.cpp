// Lua registration of the launch subsystem's classes.
#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "binding/Enum.h"
#include "launch/LoggerHelper.h"
#include "launch/UINoticeTip.h"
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
    // LogToMainThread is reached on the service (Instance:LogToMainThread) and, since the queue is
    // class-wide, on the class too, so worker-side scripts need not create the service.
    const auto queueLine = [](int type, std::string msg) {
        LoggerHelper::LogToMainThread(static_cast<LoggerHelper::LOG_TYPE>(type), std::move(msg));
    };
    binding::Class<LoggerHelper>(env, "LoggerHelper")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return LoggerHelper::Instance(); })
        .Method("Dispose", &LoggerHelper::Dispose)
        .Method("LogToMainThread",
                [queueLine](LoggerHelper&, int type, std::string msg) { queueLine(type, std::move(msg)); })
        .StaticMethod("LogToMainThread", queueLine);
    binding::Enum<LoggerHelper::LOG_TYPE>(env, "LoggerHelper.LOG_TYPE", {{"LOG", 0}, {"LOG_ERR", 1}});
    using N = UINoticeTip;
    binding::Class<N>(env, "UINoticeTip")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return N::Instance(); })
        .Method("ShowOneButtonTip", &N::ShowOneButtonTip)
        .Method("ShowTwoButtonTip", &N::ShowTwoButtonTip)
        .Method("ShowThreeButtonTip", &N::ShowThreeButtonTip)
        .Method("HideTip", &N::HideTip)
        .Method("Dispose", &N::Dispose)
        // Class-wide, read on the class and on the service alike.
        .StaticProperty("LastClickIndex", [] { return N::get_LastClickIndex(); })
        .Property("LastClickIndex", [](N&) { return N::get_LastClickIndex(); })
        .Property("IsShowing", &N::get_IsShowing)
        .Property("progress", &N::get_progress)
        .Property("isDone", &N::get_isDone)
        .Property("UIGameObject", &N::get_UIGameObject, &N::set_UIGameObject);
}
