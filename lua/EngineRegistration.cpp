// The engine facilities a script needs to drive a run of its own: the frame loop, time, the
// engine log, the application folders, and text assets as loaders hand them out.
#include <string>

#include "binding/Class.h"
#include "engine/assets/TextAsset.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "lua/ShellRegistration.h"

namespace {

struct EngineFacade {};
struct TimeFacade {};
struct DebugFacade {};
struct ApplicationFacade {};

}  // namespace

void RegisterEngineClasses(binding::LuaEnv& env) {
    binding::Class<EngineFacade>(env, "Engine.Engine")
        .StaticMethod("Step", [](double dt) { engine::Engine::Step(dt); })
        .StaticMethod("StepFrames", [](int count, double dt) {
            for (int i = 0; i < count; ++i) engine::Engine::Step(dt);
        })
        .StaticMethod("Quit", [] { engine::Engine::Quit(); })
        .StaticMethod("IsQuitRequested", [] { return engine::Engine::IsQuitRequested(); });
    binding::Class<TimeFacade>(env, "Engine.Time")
        .StaticProperty("deltaTime", [] { return engine::Time::deltaTime(); })
        .StaticProperty("unscaledDeltaTime", [] { return engine::Time::unscaledDeltaTime(); })
        .StaticProperty("time", [] { return engine::Time::time(); })
        .StaticProperty("frameCount", [] { return engine::Time::frameCount(); })
        .StaticProperty("realtimeSinceStartup", [] { return engine::Time::realtimeSinceStartup(); })
        .StaticProperty("timeScale", [] { return engine::Time::timeScale(); },
                        [](double scale) { engine::Time::SetTimeScale(scale); });
    binding::Class<DebugFacade>(env, "Engine.Debug")
        .StaticMethod("Log", [](const std::string& text) { engine::Debug::Log(text); })
        .StaticMethod("LogWarning", [](const std::string& text) { engine::Debug::LogWarning(text); })
        .StaticMethod("LogError", [](const std::string& text) { engine::Debug::LogError(text); });
    binding::Class<ApplicationFacade>(env, "Engine.Application")
        .StaticProperty("dataPath", [] { return engine::Application::dataPath(); })
        .StaticProperty("streamingAssetsPath", [] { return engine::Application::streamingAssetsPath(); })
        .StaticProperty("persistentDataPath", [] { return engine::Application::persistentDataPath(); })
        .StaticProperty("temporaryCachePath", [] { return engine::Application::temporaryCachePath(); })
        .StaticMethod("OpenURL", [](const std::string& url) { engine::Application::OpenURL(url); });
    binding::Class<engine::TextAsset>(env, "Engine.TextAsset")
        .Property("name", [](engine::TextAsset& t) { return t.GetName(); })
        .Property("text", [](engine::TextAsset& t) { return t.text(); })
        .Property("bytes", [](engine::TextAsset& t) { return t.bytes(); });
}
