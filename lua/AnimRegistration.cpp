// Animation for Lua: key frames and curves (values a script makes), clips (engine objects a script
// may make, with curves bound by path and events that call Lua functions), the Animation
// component and its states. A state is reached through its component by name: once the
// component is gone the state's members do nothing and read as defaults.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "binding/Enum.h"
#include "binding/TypeRef.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "lua/LuaCloseHooks.h"
#include "lua/OwnedByLua.h"
#include "lua/ScriptFunction.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

using KeyPtr = std::shared_ptr<Keyframe>;
using CurvePtr = std::shared_ptr<AnimationCurve>;

// An Animation's state by name, safe after the component is gone.
struct LuaAnimationState {
    engine::Ref<Animation> animation;
    std::string name;
    engine::AnimationState* Get() const {
        Animation* a = animation.Get();
        return a ? a->GetState(name) : nullptr;
    }
};
using StatePtr = std::shared_ptr<LuaAnimationState>;

std::shared_ptr<AnimationClip> Shared(AnimationClip* clip) {
    return clip ? std::static_pointer_cast<AnimationClip>(clip->shared_from_this()) : nullptr;
}

void RegisterEnums(binding::LuaEnv& env) {
    binding::Enum<WrapMode>(
        env, "Engine.WrapMode",
        {{"Default", 0}, {"Once", 1}, {"Clamp", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});
    binding::Enum<engine::WeightedMode>(env, "Engine.WeightedMode", {{"None", 0}, {"In", 1}, {"Out", 2}, {"Both", 3}});
    binding::Enum<engine::PlayMode>(env, "Engine.PlayMode", {{"StopSameLayer", 0}, {"StopAll", 4}});
    binding::Enum<engine::AnimationUpdateMode>(env, "Engine.AnimationUpdateMode", {{"Normal", 0}, {"UnscaledTime", 2}});
}

void RegisterKeyframe(binding::LuaEnv& env) {
    binding::Class<Keyframe>(env, "Engine.Keyframe")
        .Constructor<>()
        .Constructor<float, float>()
        .Constructor<float, float, float, float>()
        .Constructor<float, float, float, float, float, float>()
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent)
        .Field("inWeight", &Keyframe::inWeight)
        .Field("outWeight", &Keyframe::outWeight)
        .Field("weightedMode", &Keyframe::weightedMode);
}

std::vector<Keyframe> Keys(const std::vector<KeyPtr>& keys) {
    std::vector<Keyframe> out;
    for (const KeyPtr& k : keys)
        if (k) out.push_back(*k);
    return out;
}

void RegisterCurve(binding::LuaEnv& env) {
    binding::Class<AnimationCurve>(env, "Engine.AnimationCurve")
        .Constructor<>()
        // native.Engine.AnimationCurve.New({k1, k2, ...}) or with the keys as arguments.
        .StaticMethod(
            "New", [](const std::vector<KeyPtr>& keys) { return std::make_shared<AnimationCurve>(Keys(keys)); },
            [](const KeyPtr& a, const KeyPtr& b) {
                return std::make_shared<AnimationCurve>(Keys({a, b}));
            },
            [](const KeyPtr& a, const KeyPtr& b, const KeyPtr& c) {
                return std::make_shared<AnimationCurve>(Keys({a, b, c}));
            },
            [](const KeyPtr& a, const KeyPtr& b, const KeyPtr& c, const KeyPtr& d) {
                return std::make_shared<AnimationCurve>(Keys({a, b, c, d}));
            })
        .StaticMethod("Linear",
                      [](float t0, float v0, float t1, float v1) {
                          return std::make_shared<AnimationCurve>(AnimationCurve::Linear(t0, v0, t1, v1));
                      })
        .StaticMethod("EaseInOut",
                      [](float t0, float v0, float t1, float v1) {
                          return std::make_shared<AnimationCurve>(AnimationCurve::EaseInOut(t0, v0, t1, v1));
                      })
        .StaticMethod("Constant",
                      [](float t0, float t1, float v) {
                          return std::make_shared<AnimationCurve>(AnimationCurve::Constant(t0, t1, v));
                      })
        .Method("Evaluate", &AnimationCurve::Evaluate)
        .Method(
            "AddKey", [](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); },
            [](AnimationCurve& c, const KeyPtr& k) { return k ? c.AddKey(*k) : -1; })
        .Method("MoveKey", [](AnimationCurve& c, int i, const KeyPtr& k) { return k ? c.MoveKey(i, *k) : -1; })
        .Method("RemoveKey", &AnimationCurve::RemoveKey)
        .Method("SmoothTangents", &AnimationCurve::SmoothTangents)
        .Property("length", &AnimationCurve::length)
        .Property(
            "keys",
            [](AnimationCurve& c) {
                std::vector<KeyPtr> out;
                for (const Keyframe& k : c.keys()) out.push_back(std::make_shared<Keyframe>(k));
                return out;
            },
            [](AnimationCurve& c, const std::vector<KeyPtr>& keys) { c.SetKeys(Keys(keys)); })
        .Property("preWrapMode", &AnimationCurve::preWrapMode, &AnimationCurve::SetPreWrapMode)
        .Property("postWrapMode", &AnimationCurve::postWrapMode, &AnimationCurve::SetPostWrapMode);
}

void RegisterClip(binding::LuaEnv& env) {
    using engine::AnimationEvent;
    binding::Class<AnimationEvent>(env, "Engine.AnimationEvent")
        .Constructor<>()
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter);
    auto setCurve = [](AnimationClip& clip, const std::string& path, const std::string& type,
                       const std::string& property, const CurvePtr& curve) {
        clip.SetCurve(path, type, property, curve ? *curve : AnimationCurve());
    };
    binding::Class<AnimationClip>(env, "Engine.AnimationClip")
        .StaticMethod(
            "New",
            [](std::optional<std::string> name) {
                return OwnedByLua<AnimationClip>{std::make_shared<AnimationClip>(name.value_or("New Animation"))};
            })
        .CallableAsNew()
        .Property("name", [](AnimationClip& c) { return c.GetName(); })
        .Property("length", &AnimationClip::length)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("legacy", &AnimationClip::legacy)
        .Property("empty", &AnimationClip::empty)
        // The type is a type name ("Transform") or a class (native.Engine.Transform).
        .Method("SetCurve", setCurve,
                [setCurve](AnimationClip& clip, const std::string& path, const binding::TypeRef& type,
                           const std::string& property,
                           const CurvePtr& curve) { setCurve(clip, path, type.EngineLookupName(), property, curve); })
        .Method("ClearCurves", &AnimationClip::ClearCurves)
        .Method(
            "AddEvent",
            [](AnimationClip& clip, const std::shared_ptr<AnimationEvent>& e) {
                if (e) clip.AddEvent(*e);
            },
            // A Lua function called with the event when the time passes it.
            // The event goes with the script's environment.
            [](AnimationClip& clip, float time, const ScriptFunction<void(std::shared_ptr<AnimationEvent>)>& fn) {
                if (!fn) return;
                AnimationEvent e;
                e.time = time;
                e.owner = fn.owner();
                e.callback = [fn = fn.fn](const AnimationEvent& ev) { fn(std::make_shared<AnimationEvent>(ev)); };
                AtLuaClose(*fn.source, [clip = clip.weak_from_this(), owner = e.owner] {
                    if (auto held = std::static_pointer_cast<AnimationClip>(clip.lock()))
                        held->RemoveEventsOwnedBy(owner);
                });
                clip.AddEvent(std::move(e));
            },
            [](AnimationClip& clip, float time, const std::string& functionName) {
                AnimationEvent e;
                e.time = time;
                e.functionName = functionName;
                clip.AddEvent(std::move(e));
            })
        .Property("events",
                  [](AnimationClip& clip) {
                      std::vector<std::shared_ptr<AnimationEvent>> out;
                      for (const AnimationEvent& e : clip.events()) out.push_back(std::make_shared<AnimationEvent>(e));
                      return out;
                  })
        .Method("ClearEvents", &AnimationClip::ClearEvents)
        .Method("SampleAnimation",
                [](AnimationClip& clip, engine::GameObject* go, float time) { clip.SampleAnimation(go, time); });
}

void RegisterState(binding::LuaEnv& env) {
    using S = LuaAnimationState;
    auto field = [](auto member, auto fallback) {
        return std::make_pair(
            [member, fallback](S& s) {
                auto* st = s.Get();
                return st ? st->*member : fallback;
            },
            [member](S& s, decltype(fallback) v) {
                if (auto* st = s.Get()) st->*member = v;
            });
    };
    auto [getEnabled, setEnabled] = field(&engine::AnimationState::enabled, false);
    auto [getSpeed, setSpeed] = field(&engine::AnimationState::speed, 0.0f);
    auto [getTime, setTime] = field(&engine::AnimationState::time, 0.0f);
    auto [getWeight, setWeight] = field(&engine::AnimationState::weight, 0.0f);
    auto [getLayer, setLayer] = field(&engine::AnimationState::layer, 0);
    auto [getWrap, setWrap] = field(&engine::AnimationState::wrapMode, WrapMode::Default);
    binding::Class<S>(env, "Engine.AnimationState")
        .Property("name", [](S& s) { return s.name; })
        .Property("clip",
                  [](S& s) {
                      auto* st = s.Get();
                      return st ? st->clip() : nullptr;
                  })
        .Property("length",
                  [](S& s) {
                      auto* st = s.Get();
                      return st ? st->length() : 0.0f;
                  })
        .Property("enabled", getEnabled, setEnabled)
        .Property("speed", getSpeed, setSpeed)
        .Property("time", getTime, setTime)
        .Property("weight", getWeight, setWeight)
        .Property("layer", getLayer, setLayer)
        .Property("wrapMode", getWrap, setWrap)
        .Property(
            "normalizedTime",
            [](S& s) {
                auto* st = s.Get();
                return st ? st->normalizedTime() : 0.0f;
            },
            [](S& s, float t) {
                if (auto* st = s.Get()) st->SetNormalizedTime(t);
            });
}

StatePtr StateOf(Animation& a, const std::string& name) {
    if (!a.GetState(name)) return nullptr;
    return std::make_shared<LuaAnimationState>(LuaAnimationState{engine::Ref<Animation>(&a), name});
}

void RegisterAnimation(binding::LuaEnv& env) {
    using engine::PlayMode;
    binding::Class<Animation>(env, "Engine.Animation")
        .Base<engine::Component>()
        .Property(
            "clip", [](Animation& a) { return a.clip(); }, [](Animation& a, AnimationClip* c) { a.SetClip(Shared(c)); })
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Field("updateMode", &Animation::updateMode)
        .Property("isPlaying", &Animation::isPlaying)
        .Method("AddClip",
                [](Animation& a, AnimationClip* clip, const std::string& name) { a.AddClip(Shared(clip), name); })
        .Method(
            "RemoveClip", [](Animation& a, const std::string& name) { a.RemoveClip(name); },
            [](Animation& a, AnimationClip* clip) {
                for (auto* s : a.states())
                    if (s->clip() == clip) a.RemoveClip(std::string(s->name()));
            })
        .Method("GetClipCount", &Animation::GetClipCount)
        .Method("GetClip",
                [](Animation& a, const std::string& name) {
                    auto* s = a.GetState(name);
                    return s ? s->clip() : nullptr;
                })
        .Method("GetState", [](Animation& a, const std::string& name) { return StateOf(a, name); })
        .Method("get_Item", [](Animation& a, const std::string& name) { return StateOf(a, name); })
        .Method(
            "Play", [](Animation& a) { return a.Play(); }, [](Animation& a, const std::string& n) { return a.Play(n); },
            [](Animation& a, PlayMode m) { return a.Play(m); },
            [](Animation& a, const std::string& n, PlayMode m) { return a.Play(n, m); })
        .Method("CrossFade",
                [](Animation& a, const std::string& n, std::optional<float> fade, std::optional<PlayMode> m) {
                    a.CrossFade(n, fade.value_or(0.3f), m.value_or(PlayMode::StopSameLayer));
                })
        .Method("Blend", [](Animation& a, const std::string& n, std::optional<float> weight,
                            std::optional<float> fade) { a.Blend(n, weight.value_or(1), fade.value_or(0.3f)); })
        .Method(
            "Stop", [](Animation& a) { a.Stop(); }, [](Animation& a, const std::string& n) { a.Stop(n); })
        .Method(
            "Rewind", [](Animation& a) { a.Rewind(); }, [](Animation& a, const std::string& n) { a.Rewind(n); })
        .Method("Sample", &Animation::Sample)
        .Method("IsPlaying", [](Animation& a, const std::string& n) { return a.IsPlaying(n); });
}

}  // namespace

void RegisterAnimClasses(binding::LuaEnv& env) {
    RegisterEnums(env);
    RegisterKeyframe(env);
    RegisterCurve(env);
    RegisterClip(env);
    RegisterState(env);
    RegisterAnimation(env);
}
