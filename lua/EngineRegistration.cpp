// The engine facilities a script needs to drive a run of its own: the frame loop, time, the
// engine log, the application folders, scene objects and components (with AddMissingComponent as an
// operation of scene objects), and text assets as loaders hand them out.
#include <string>

#include "binding/Class.h"
#include "binding/TypeRef.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/Time.h"
#include "engine/web/WebRequest.h"
#include "lua/EngineRegistrationParts.h"
#include "lua/ShellRegistration.h"
#include "lua/XLuaHelper.h"

namespace {

// Makes engine classes and static services callable from Lua under names such as Engine.Time and
// Engine.GameObject. An empty facade struct like this one gives a table its own C++ type where the
// entries are all static, while scene objects, components, text assets and web requests are bound
// as themselves. RegisterEngineClasses is the entry point and hands the same environment to each
// helper in turn. Order matters for the scene-object queries, which come after the basic
// GameObject and Component members. The lambdas fix argument types and tell overloads apart; the
// work itself is done by the engine.
struct EngineFacade {};
struct TimeFacade {};
struct DebugFacade {};
struct ApplicationFacade {};
struct InputFacade {};
struct ObjectFacade {};

struct PlayerPrefsFacade {};
struct ScreenFacade {};

// Stored preferences and the screen, as the launch chain and the language choice use them.
void RegisterApplicationServices(binding::LuaEnv& env) {
    using P = engine::PlayerPrefs;
    // Each getter is given as two lambdas, so a script may leave the fallback out; the result for
    // an absent key is then up to PlayerPrefs. A bare function pointer carries neither a default
    // argument nor a choice between overloads, which is why only the entries with one form are
    // passed as `&P::...`.
    binding::Class<PlayerPrefsFacade>(env, "Engine.PlayerPrefs")
        .StaticMethod(
            "GetInt", [](const std::string& key, int fallback) { return P::GetInt(key, fallback); },
            [](const std::string& key) { return P::GetInt(key); })
        .StaticMethod("SetInt", &P::SetInt)
        .StaticMethod(
            "GetFloat", [](const std::string& key, float fallback) { return P::GetFloat(key, fallback); },
            [](const std::string& key) { return P::GetFloat(key); })
        .StaticMethod("SetFloat", &P::SetFloat)
        .StaticMethod(
            "GetString",
            [](const std::string& key, const std::string& fallback) { return P::GetString(key, fallback); },
            [](const std::string& key) { return P::GetString(key); })
        .StaticMethod("SetString", &P::SetString)
        .StaticMethod("HasKey", &P::HasKey)
        .StaticMethod("DeleteKey", &P::DeleteKey)
        .StaticMethod("DeleteAll", &P::DeleteAll)
        .StaticMethod("Save", &P::Save);
    using S = engine::Screen;
    // Width, height and dpi have a getter and no setter, so a change of size goes through
    // SetResolution. The two constants are there for a script to assign to sleepTimeout without
    // writing the raw numbers.
    binding::Class<ScreenFacade>(env, "Engine.Screen")
        .StaticProperty("width", &S::width)
        .StaticProperty("height", &S::height)
        .StaticProperty("dpi", &S::dpi)
        .StaticProperty("sleepTimeout", &S::sleepTimeout, &S::SetSleepTimeout)
        .StaticProperty("fullScreen", &S::fullScreen, &S::SetFullScreen)
        .StaticMethod("SetResolution", &S::SetResolution)
        .Constant("NeverSleep", engine::SleepTimeout::NeverSleep)
        .Constant("SystemSetting", engine::SleepTimeout::SystemSetting);
}

// Engine.Object: the object base operations, for scene objects and components alike.
void RegisterObjectBase(binding::LuaEnv& env) {
    using engine::Component;
    using engine::GameObject;
    using engine::Object;
    // The overloads are told apart by argument type and count: Destroy(go, 2.5) reaches the third
    // lambda, Destroy(component) the second. Separate GameObject and Component versions keep the
    // static type that the engine call is resolved on. Instantiate takes its original by reference
    // and so needs a real object, while the other operations in the table up to that point take
    // pointers.
    binding::Class<ObjectFacade>(env, "Engine.Object")
        .StaticMethod(
            "Destroy", [](GameObject* o) { Object::Destroy(o); }, [](Component* c) { Object::Destroy(c); },
            [](GameObject* o, float delay) { Object::Destroy(o, delay); },
            [](Component* c, float delay) { Object::Destroy(c, delay); })
        .StaticMethod(
            "DestroyImmediate", [](GameObject* o) { Object::DestroyImmediate(o); },
            [](Component* c) { Object::DestroyImmediate(c); })
        .StaticMethod(
            "DontDestroyOnLoad", [](GameObject* o) { Object::DontDestroyOnLoad(o); },
            [](Component* c) { Object::DontDestroyOnLoad(c); })
        .StaticMethod(
            "Instantiate", [](const GameObject& original) { return Object::Instantiate(original); },
            [](const GameObject& original, GameObject* parent) { return Object::Instantiate(original, parent); })
        // By type: a class table, native.typeof(...) or a type name; active objects only unless asked.
        .StaticMethod(
            "FindObjectOfType",
            [](const binding::TypeRef& type) { return GameObject::FindObjectOfType(type.EngineLookupName()); },
            [](const binding::TypeRef& type, bool includeInactive) {
                // EngineLookupName reduces whichever form the script passed to the one string the
                // engine searches by, so the find lambdas need no branch on the form.
                return GameObject::FindObjectOfType(type.EngineLookupName(), includeInactive);
            })
        .StaticMethod(
            "FindObjectsOfType",
            [](const binding::TypeRef& type) { return GameObject::FindObjectsOfType(type.EngineLookupName()); },
            [](const binding::TypeRef& type, bool includeInactive) {
                return GameObject::FindObjectsOfType(type.EngineLookupName(), includeInactive);
            });
}

}  // namespace

// What is registered goes into `env`, so an environment that should offer these tables has to be
// passed here itself. A new engine class is added either as a block below or as a helper called
// from here.
void RegisterEngineClasses(binding::LuaEnv& env) {
    RegisterObjectBase(env);
    // Transforms are registered ahead of Engine.GameObject, whose `transform` property hands them
    // to scripts.
    RegisterTransformClasses(env);
    RegisterCameraClasses(env);
    RegisterApplicationServices(env);
    // The script supplies the time of a step itself, so a run driven from Lua can use the same dt
    // throughout and need not follow the wall clock.
    binding::Class<EngineFacade>(env, "Engine.Engine")
        .StaticMethod("Step", [](double dt) { engine::Engine::Step(dt); })
        .StaticMethod("StepFrames",
                      [](int count, double dt) {
                          // Every pass uses the same dt: StepFrames(3, 0.5) makes three calls of
                          // Step(0.5), 1.5 in total. A count of zero or less makes no call. The
                          // loop does not look at IsQuitRequested, so a script that wants to stop
                          // as soon as a quit is requested calls Step itself and checks in
                          // between.
                          for (int i = 0; i < count; ++i) engine::Engine::Step(dt);
                      })
        .StaticMethod("Quit", [] { engine::Engine::Quit(); })
        .StaticMethod("IsQuitRequested", [] { return engine::Engine::IsQuitRequested(); });
    // A read calls the engine at that moment, so a value kept in a Lua local goes stale after the
    // next step. Only timeScale has a setter; the others are results of the frame loop.
    binding::Class<TimeFacade>(env, "Engine.Time")
        .StaticProperty("deltaTime", [] { return engine::Time::deltaTime(); })
        .StaticProperty("unscaledDeltaTime", [] { return engine::Time::unscaledDeltaTime(); })
        .StaticProperty("time", [] { return engine::Time::time(); })
        .StaticProperty("frameCount", [] { return engine::Time::frameCount(); })
        .StaticProperty("realtimeSinceStartup", [] { return engine::Time::realtimeSinceStartup(); })
        .StaticProperty(
            "timeScale", [] { return engine::Time::timeScale(); },
            [](double scale) { engine::Time::SetTimeScale(scale); });
    // Each function takes exactly one text, so a script joins or formats its values before the
    // call.
    binding::Class<DebugFacade>(env, "Engine.Debug")
        .StaticMethod("Log", [](const std::string& text) { engine::Debug::Log(text); })
        .StaticMethod("LogWarning", [](const std::string& text) { engine::Debug::LogWarning(text); })
        .StaticMethod("LogError", [](const std::string& text) { engine::Debug::LogError(text); });
    // These are getters evaluated on each read, and targetFrameRate is the only one with a setter.
    // The language is wrapped in a std::string so that the binding receives an owned string
    // whatever SystemLanguageName returns.
    binding::Class<ApplicationFacade>(env, "Engine.Application")
        .StaticProperty("dataPath", [] { return engine::Application::dataPath(); })
        .StaticProperty("streamingAssetsPath", [] { return engine::Application::streamingAssetsPath(); })
        .StaticProperty("persistentDataPath", [] { return engine::Application::persistentDataPath(); })
        .StaticProperty("temporaryCachePath", [] { return engine::Application::temporaryCachePath(); })
        .StaticMethod("OpenURL", [](const std::string& url) { engine::Application::OpenURL(url); })
        .StaticProperty("version", [] { return engine::Application::version(); })
        .StaticProperty("identifier", [] { return engine::Application::identifier(); })
        .StaticProperty("platform", [] { return engine::Application::platform(); })
        .StaticProperty("isMobilePlatform", [] { return engine::Application::isMobilePlatform(); })
        // The language by its name ("English", "ChineseSimplified", ...), as the language tables key it.
        .StaticProperty("systemLanguage",
                        [] { return std::string(engine::SystemLanguageName(engine::Application::systemLanguage())); })
        .StaticProperty("internetReachability", [] { return engine::Application::internetReachability(); })
        .StaticProperty(
            "targetFrameRate", [] { return engine::Application::targetFrameRate(); },
            [](int rate) { engine::Application::SetTargetFrameRate(rate); });
    // The two activity flags are read-only here; a script changes them through SetActive. Most
    // instance members take a reference and so need a real object. Instantiate in this table takes
    // a loaded template, unlike Engine.Object.Instantiate, which copies an object already in the
    // scene.
    binding::Class<engine::GameObject>(env, "Engine.GameObject")
        .StaticMethod("Find", [](const std::string& path) { return engine::GameObject::Find(path); })
        .StaticMethod("Create", [](const std::string& name) { return engine::GameObject::Create(name); })
        .Property("name", [](engine::GameObject& go) { return go.GetName(); })
        .Property("activeSelf", [](engine::GameObject& go) { return go.activeSelf(); })
        .Property("activeInHierarchy", [](engine::GameObject& go) { return go.activeInHierarchy(); })
        .Property("transform", [](engine::GameObject& go) { return go.transform(); })
        .Method("SetActive", [](engine::GameObject& go, bool active) { go.SetActive(active); })
        // By type name, class table or native.typeof(...).
        .Method("GetComponent", [](engine::GameObject& go,
                                   const binding::TypeRef& type) { return go.GetComponent(type.EngineLookupName()); })
        .Method("AddComponent", [](engine::GameObject& go,
                                   const binding::TypeRef& type) { return go.AddComponent(type.EngineLookupName()); })
        .Method("AddMissingComponent",
                [](engine::GameObject* go, const binding::TypeRef& type) {
                    // The pointer and the TypeRef go to the helper as they are, not as a lookup
                    // name as in AddComponent, so handling of a null object and of the type's form
                    // belongs to XLuaHelper.
                    return XLuaHelper::AddMissingComponent(go, type);
                })
        // A live copy of a template loaded from a bundle (an asset loader's `asset`), at the root
        // of the active scene; nil when the value is no template.
        .StaticMethod("Instantiate", [](const std::shared_ptr<engine::Object>& asset) -> engine::GameObject* {
            // The loader hands out its asset as a pointer to the common base, so the real type is
            // tested at run time. A null asset and an asset of another type both give null here
            // and take the same path. The `asset` parameter refers to a shared owner for the whole
            // call, so the raw pointer needs no ownership of its own.
            auto* tmpl = dynamic_cast<engine::ObjectTemplate*>(asset.get());
            if (!tmpl) {
                // The failure is logged and answered with nil, not raised as a Lua error, so the
                // calling script runs on and has to test the result.
                engine::Debug::LogError("GameObject.Instantiate: not a template");
                return nullptr;
            }
            return engine::Object::Instantiate(*tmpl);
        });
    // These members are common to components of every type. `gameObject` leads back to the object
    // the component sits on and has no setter, while `enabled` can be switched from a script.
    binding::Class<engine::Component>(env, "Engine.Component")
        .Property("gameObject", [](engine::Component& c) { return c.gameObject(); })
        .Property(
            "enabled", [](engine::Component& c) { return c.enabled(); },
            [](engine::Component& c, bool enabled) { c.SetEnabled(enabled); });
    RegisterSceneObjectQueries(env);
    // The same asset can be read as text or as raw bytes; with no setters, a script cannot alter
    // it through this table.
    binding::Class<engine::TextAsset>(env, "Engine.TextAsset")
        .Property("name", [](engine::TextAsset& t) { return t.GetName(); })
        .Property("text", [](engine::TextAsset& t) { return t.text(); })
        .Property("bytes", [](engine::TextAsset& t) { return t.bytes(); });

    // The finished request an HTTP callback receives; read it before the callback returns.
    binding::Class<engine::WebRequest>(env, "Engine.WebRequest")
        .Property("url", [](engine::WebRequest& r) { return r.url(); })
        .Property("method", [](engine::WebRequest& r) { return r.method(); })
        .Property("isDone", [](engine::WebRequest& r) { return r.isDone(); })
        .Property("error", [](engine::WebRequest& r) { return r.error(); })
        .Property("responseCode", [](engine::WebRequest& r) { return r.responseCode(); })
        .Property("downloadProgress", [](engine::WebRequest& r) { return r.downloadProgress(); })
        .Property("bytes", [](engine::WebRequest& r) { return r.bytes(); })
        .Property("text", [](engine::WebRequest& r) { return r.text(); });
    // A scene object built from a template's JSON text (nil, with the reason logged, when the text
    // is not one): what a script needs to put a screen up without a bundle.
    binding::Class<engine::ObjectTemplate>(env, "Engine.ObjectTemplate")
        .StaticMethod("Instantiate", [](const std::string& name, const std::string& json) -> engine::GameObject* {
            // The result is tested before it is dereferenced, so text that yields no template
            // comes back as nil. The template is held in a local only, and a second call with the
            // same text goes through FromJson again; a script that needs many copies can instead
            // clone the first object with Engine.Object.Instantiate.
            auto tmpl = engine::ObjectTemplate::FromJson(name, json);
            return tmpl ? engine::Object::Instantiate(*tmpl) : nullptr;
        });
    // The mouse as the frame loop reads it; a script injects a press and a release as a player
    // would, and the event system turns them into pointer events in the next frames.
    binding::Class<InputFacade>(env, "Engine.Input")
        .StaticMethod("GetMouseButton", [](int button) { return engine::Input::GetMouseButton(button); })
        .StaticMethod(
            "InjectMousePosition",
            [](float x, float y) {
                // The braces build a Vector2, so InjectMousePosition(10, 20) and a call with a
                // vector of x 10 and y 20 end in the same engine call.
                engine::Input::InjectMousePosition({x, y});
            },
            [](const engine::Vector2& p) { engine::Input::InjectMousePosition(p); })
        .StaticMethod("InjectMouseButton",
                      [](int button, bool down) { engine::Input::InjectMouseButton(button, down); });
}
