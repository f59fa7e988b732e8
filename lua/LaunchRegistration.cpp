// Lua registration of the launch subsystem's classes.
#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "launch/LoggerHelper.h"
#include "launch/UINoticeTip.h"
#include "lua/ShellRegistration.h"

void RegisterLaunchClasses(binding::LuaEnv& env) {
    binding::Class<LoggerHelper>(env, "LoggerHelper")
        .Method("Dispose", &LoggerHelper::Dispose)
        .StaticMethod("LogToMainThread", [](int type, std::string msg) {
            LoggerHelper::LogToMainThread(static_cast<LoggerHelper::LOG_TYPE>(type), std::move(msg));
        });
    using N = UINoticeTip;
    binding::Class<N>(env, "UINoticeTip")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return N::Instance(); })
        .Method("ShowOneButtonTip", &N::ShowOneButtonTip)
        .Method("ShowTwoButtonTip", &N::ShowTwoButtonTip)
        .Method("ShowThreeButtonTip", &N::ShowThreeButtonTip)
        .Method("HideTip", &N::HideTip)
        .Method("Dispose", &N::Dispose)
        .StaticProperty("LastClickIndex", [] { return N::get_LastClickIndex(); })
        .Property("IsShowing", &N::get_IsShowing)
        .Property("progress", &N::get_progress)
        .Property("isDone", &N::get_isDone)
        .Property("UIGameObject", &N::get_UIGameObject, &N::set_UIGameObject);
}
