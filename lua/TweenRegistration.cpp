// The tweening library for Lua: native.Tweening.Tweens (creation, the global controls and
// settings), tween objects (native.Tweening.Tween: settings, callbacks, controls and state; a
// sequence is a tween with the sequence operations), the enumerations Ease, LoopType and
// RotateMode, and the shortcuts offered as operations of engine objects (transform:DOMove(...),
// image:DOFade(...), component:DOKill()). A tween object holds a safe handle: once the tween is
// killed its operations do nothing and its state reads as inactive.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "binding/ValueTypes.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "lua/LuaCloseHooks.h"
#include "lua/ScriptFunction.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::Quaternion;
using engine::Tween;
using engine::TweenManager;
using engine::TweenShortcuts;
using engine::TweenValue;
using engine::TweenValueKind;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// A tween as Lua holds it: the manager's safe handle.
class LuaTween : public std::enable_shared_from_this<LuaTween> {
public:
    // A LuaTween has to be owned by a shared_ptr, as Wrap makes it: Self calls shared_from_this,
    // which throws std::bad_weak_ptr on an object that has no such owner.
    explicit LuaTween(engine::TweenHandle h) : handle(h) {}
    // The handle is resolved afresh at each call and gives null once the tween is gone. The
    // pointer is meant for the operation at hand; the callers below test it and do not store it.
    Tween* Get() const { return handle.Get(); }
    engine::Sequence* AsSequence() const {
        // The type is tested because static_cast checks nothing itself. A dead tween and one that
        // is no sequence both give null, so a sequence operation on an ordinary tween does
        // nothing.
        Tween* t = Get();
        return t && t->type() == engine::TweenType::Sequence ? static_cast<engine::Sequence*>(t) : nullptr;
    }
    engine::Tweener* AsTweener() const {
        Tween* t = Get();
        return t && t->type() == engine::TweenType::Tweener ? static_cast<engine::Tweener*>(t) : nullptr;
    }
    // Waits copy this handle, so a TweenWait keeps working after the script has dropped the tween
    // object it came from.
    engine::TweenHandle handle;
};
using TweenPtr = std::shared_ptr<LuaTween>;

// Every call makes a new object, so two wraps of one tween are different Lua-side objects that
// share the same tween underneath. The setters return Self instead, which is the object they were
// called on. A null tween becomes a null pointer.
TweenPtr Wrap(Tween* t) { return t ? std::make_shared<LuaTween>(t->handle()) : nullptr; }

// A Lua value of exactly one value kind (a userdata of that kind, or a table of its shape), so an
// end value picks the tween's kind: a Color is not taken as a Vector4.
template <class T>
struct Exact {
    T value;
};

// Sorts a table by the named fields it has. The helper pops what it pushes, so idx means the same
// value at each test. A table with none of the three keys, even an empty one or a plain list such
// as {1, 2, 3}, counts as Vector2.
binding::ValueKind TableKind(lua_State* L, int idx) {
    auto has = [&](const char* key) {
        lua_getfield(L, idx, key);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return present;
    };
    // The order matters, as a Vector4 table has a z as well: with z tested before w, {x=1, y=2,
    // z=3, w=4} would come out as Vector3.
    if (has("r")) return binding::ValueKind::Color;
    if (has("w")) return binding::ValueKind::Vector4;
    if (has("z")) return binding::ValueKind::Vector3;
    return binding::ValueKind::Vector2;
}

}  // namespace

namespace binding {
template <class T>
struct Convert<Exact<T>> {
    static constexpr ValueKind kind = ValueKindOf<T>::kind;
    static bool Is(lua_State* L, int idx) {
        if (ToValue(L, idx, kind)) return true;
        // lua_istable has to come first: reading a field of a number or nil, as TableKind would
        // do, raises a Lua error.
        return lua_istable(L, idx) && TableKind(L, lua_absindex(L, idx)) == kind;
    }
    static Exact<T> Get(lua_State* L, int idx) {
        // The strict test comes before the ordinary conversion, which then only reads the value.
        // Without it Convert<T> alone would decide what is acceptable, and the distinction between
        // kinds would be lost.
        if (!Is(L, idx)) ThrowConversion(L, idx, ValueKindName(kind));
        return {Convert<T>::Get(L, idx)};
    }
};
}  // namespace binding

namespace {

using ScriptFn = ScriptFunction<void()>;

// A script's function given to a tween: the tween now goes with the script's environment.
template <class F>
auto Owned(Tween* t, const F& f) {
    // The owner is what the hook in RegisterTweenClasses matches when Lua closes. A null tween or
    // an empty function leaves it as it was, and the last call wins where several functions are
    // given. A tween that never receives a script function gets no owner from this code.
    if (t && f) t->SetOwner(f.owner());
    return f.fn;
}

// ---- tween objects ------------------------------------------------------------------------------

TweenPtr Self(LuaTween& w) { return w.shared_from_this(); }

void RegisterTweenSettings(binding::Class<LuaTween>& c) {
    // The settings share one pattern: resolve the tween, apply the setting if it is still there,
    // and return the same object. A chain such as tween:SetEase(e):SetLoops(2) therefore runs
    // through to its end on a killed tween too, without an error.
    c.Method(
         "SetEase",
         [](LuaTween& w, Ease e) {
             if (auto* t = w.Get()) t->SetEase(e);
             return Self(w);
         },
         [](LuaTween& w, Ease e, float overshoot) {
             if (auto* t = w.Get()) t->SetEase(e, overshoot);
             return Self(w);
         },
         [](LuaTween& w, Ease e, float amplitude, float period) {
             if (auto* t = w.Get()) t->SetEase(e, amplitude, period);
             return Self(w);
         },
         [](LuaTween& w, const std::shared_ptr<engine::AnimationCurve>& curve) {
             // The curve is passed on by dereferencing it, so a null curve has to be stopped here
             // along with a dead tween.
             if (auto* t = w.Get(); t && curve) t->SetEase(*curve);
             return Self(w);
         })
        .Method(
            "SetLoops",
            [](LuaTween& w, int loops) {
                if (auto* t = w.Get()) t->SetLoops(loops);
                return Self(w);
            },
            [](LuaTween& w, int loops, LoopType type) {
                if (auto* t = w.Get()) t->SetLoops(loops, type);
                return Self(w);
            })
        .Method("SetDelay",
                [](LuaTween& w, float d) {
                    if (auto* t = w.Get()) t->SetDelay(d);
                    return Self(w);
                })
        .Method("SetAutoKill",
                [](LuaTween& w, std::optional<bool> k) {
                    // An omitted flag switches the setting on: SetAutoKill() means
                    // SetAutoKill(true). SetRelative, SetSpeedBased and SetSnapping follow the
                    // same rule, while SetUpdate has no default.
                    if (auto* t = w.Get()) t->SetAutoKill(k.value_or(true));
                    return Self(w);
                })
        .Method(
            "SetId",
            [](LuaTween& w, double id) {
                // Numbers become doubles, so 7 and 7.0 name the same id. Integers above 2^53 may
                // be rounded, and two such ids can then coincide.
                if (auto* t = w.Get()) t->SetId(engine::TweenId(id));
                return Self(w);
            },
            [](LuaTween& w, const std::string& id) {
                if (auto* t = w.Get()) t->SetId(engine::TweenId(std::string_view(id)));
                return Self(w);
            })
        .Method("SetTarget",
                [](LuaTween& w, engine::Object* target) {
                    // The target is the object by which Tweens.Kill(object) and component:DOKill()
                    // ask the manager for tweens.
                    if (auto* t = w.Get()) t->SetTarget(target);
                    return Self(w);
                })
        .Method("SetUpdate",
                [](LuaTween& w, bool independent) {
                    if (auto* t = w.Get()) t->SetUpdate(independent);
                    return Self(w);
                })
        .Method("SetRelative",
                [](LuaTween& w, std::optional<bool> r) {
                    if (auto* t = w.Get()) t->SetRelative(r.value_or(true));
                    return Self(w);
                })
        .Method("SetSpeedBased",
                [](LuaTween& w, std::optional<bool> s) {
                    if (auto* t = w.Get()) t->SetSpeedBased(s.value_or(true));
                    return Self(w);
                })
        .Method("From",
                [](LuaTween& w, std::optional<bool> relative) {
                    // Unlike the other switches, an omitted flag is false here. AsTweener gives
                    // null for a sequence, so From leaves a sequence unchanged and still returns
                    // it for the chain.
                    if (auto* t = w.AsTweener()) t->From(relative.value_or(false));
                    return Self(w);
                })
        .Method("SetSnapping",
                [](LuaTween& w, std::optional<bool> s) {
                    // Calling SetSnapping() turns snapping on, whereas the snapping argument of
                    // the shortcuts is off when omitted.
                    if (auto* t = w.AsTweener()) t->SetSnapping(s.value_or(true));
                    return Self(w);
                })
        .Property(
            "timeScale",
            [](LuaTween& w) {
                // A killed tween reads as 0, which a script cannot tell from a tween whose scale
                // was set to 0; IsActive separates the two.
                auto* t = w.Get();
                return t ? t->timeScale : 0.0f;
            },
            [](LuaTween& w, float s) {
                if (auto* t = w.Get()) t->timeScale = s;
            });
}

void RegisterTweenCallbacks(binding::Class<LuaTween>& c) {
    // Turns a setter of Tween into a method for scripts. The returned lambda outlives this
    // function, so it holds its own copy of the member pointer. A further event needs only one
    // more line below, provided its setter has the same signature.
    auto on = [](Tween* (Tween::*set)(Tween::Callback)) {
        return [set](LuaTween& w, const ScriptFn& fn) {
            // Owned does two things within this expression: it ties the tween to the script's
            // environment and yields the plain callable for the setter. One callback is enough to
            // make the tween end with the script. On a dead tween neither happens and the function
            // is dropped.
            if (auto* t = w.Get()) (t->*set)(Owned(t, fn));
            return Self(w);
        };
    };
    c.Method("OnStart", on(&Tween::OnStart))
        .Method("OnPlay", on(&Tween::OnPlay))
        .Method("OnUpdate", on(&Tween::OnUpdate))
        .Method("OnStepComplete", on(&Tween::OnStepComplete))
        .Method("OnComplete", on(&Tween::OnComplete))
        .Method("OnKill", on(&Tween::OnKill))
        .Method("OnPause", on(&Tween::OnPause))
        .Method("OnRewind", on(&Tween::OnRewind));
}

void RegisterTweenControls(binding::Class<LuaTween>& c) {
    // Covers the controls that take no argument and return nothing, so they end a chain. Play and
    // Pause are written out below because they return the tween.
    auto call = [](void (Tween::*op)()) {
        return [op](LuaTween& w) {
            if (auto* t = w.Get()) (t->*op)();
        };
    };
    c.Method("Play",
             [](LuaTween& w) {
                 if (auto* t = w.Get()) t->Play();
                 return Self(w);
             })
        .Method("Pause",
                [](LuaTween& w) {
                    if (auto* t = w.Get()) t->Pause();
                    return Self(w);
                })
        .Method("TogglePause", call(&Tween::TogglePause))
        .Method("PlayForward", call(&Tween::PlayForward))
        .Method("PlayBackwards", call(&Tween::PlayBackwards))
        .Method("Complete", call(&Tween::Complete))
        .Method("Restart",
                [](LuaTween& w, std::optional<bool> d) {
                    // Omitted flags follow the global controls of the same name: true for Restart
                    // and Rewind, false for the play flag of Goto and the complete flag of Kill.
                    if (auto* t = w.Get()) t->Restart(d.value_or(true));
                })
        .Method("Rewind",
                [](LuaTween& w, std::optional<bool> d) {
                    if (auto* t = w.Get()) t->Rewind(d.value_or(true));
                })
        .Method("Goto",
                [](LuaTween& w, float to, std::optional<bool> play) {
                    if (auto* t = w.Get()) t->Goto(to, play.value_or(false));
                })
        .Method("Kill", [](LuaTween& w, std::optional<bool> complete) {
            if (auto* t = w.Get()) t->Kill(complete.value_or(false));
        });
}

void RegisterTweenState(binding::Class<LuaTween>& c) {
    // Builds a getter that reads the tween while it exists and answers with the fallback
    // afterwards. The result type comes from both branches of the conditional, so the fallback is
    // written in the type of the getter: 0.0f for times, 0 for counts, false for states.
    auto read = [](auto get, auto fallback) {
        return [get, fallback](LuaTween& w) {
            const Tween* t = w.Get();
            return t ? get(*t) : fallback;
        };
    };
    // A tween that is gone reads false from IsComplete even if it ran to its end, so a script
    // polling IsComplete on a tween that kills itself may never see true. WaitForCompletion treats
    // the disappearance as the end.
    c.Method("IsActive", read([](const Tween& t) { return t.IsActive(); }, false))
        .Method("IsPlaying", read([](const Tween& t) { return t.IsPlaying(); }, false))
        .Method("IsComplete", read([](const Tween& t) { return t.IsComplete(); }, false))
        .Method("IsBackwards", read([](const Tween& t) { return t.IsBackwards(); }, false))
        .Method("IsInitialized", read([](const Tween& t) { return t.IsInitialized(); }, false))
        .Method("CompletedLoops", read([](const Tween& t) { return t.CompletedLoops(); }, 0))
        .Method("Loops", read([](const Tween& t) { return t.Loops(); }, 0))
        .Method("Delay", read([](const Tween& t) { return t.Delay(); }, 0.0f))
        .Method("ElapsedDelay", read([](const Tween& t) { return t.ElapsedDelay(); }, 0.0f))
        .Method("Duration",
                [](LuaTween& w, std::optional<bool> loops) {
                    const Tween* t = w.Get();
                    // Loops are included unless the script passes false, and the same holds for
                    // Elapsed and ElapsedPercentage. The lambdas are written out because the
                    // helper above has no place for an argument.
                    return t ? t->Duration(loops.value_or(true)) : 0.0f;
                })
        .Method("Elapsed",
                [](LuaTween& w, std::optional<bool> loops) {
                    const Tween* t = w.Get();
                    return t ? t->Elapsed(loops.value_or(true)) : 0.0f;
                })
        .Method("ElapsedPercentage", [](LuaTween& w, std::optional<bool> loops) {
            const Tween* t = w.Get();
            return t ? t->ElapsedPercentage(loops.value_or(true)) : 0.0f;
        });
}

void RegisterSequenceOperations(binding::Class<LuaTween>& c) {
    // Wraps the sequence operations that take just another tween. Nothing is added unless w is a
    // sequence and item is not null, yet w comes back in either case, so a chain continues.
    auto place = [](engine::Sequence* (engine::Sequence::*op)(Tween*)) {
        return [op](LuaTween& w, const TweenPtr& item) {
            if (auto* s = w.AsSequence(); s && item) (s->*op)(item->Get());
            return Self(w);
        };
    };
    c.Method("Append", place(&engine::Sequence::Append))
        .Method("Prepend", place(&engine::Sequence::Prepend))
        .Method("Join", place(&engine::Sequence::Join))
        .Method("Insert",
                [](LuaTween& w, float at, const TweenPtr& item) {
                    if (auto* s = w.AsSequence(); s && item) s->Insert(at, item->Get());
                    return Self(w);
                })
        .Method("AppendInterval",
                [](LuaTween& w, float d) {
                    if (auto* s = w.AsSequence()) s->AppendInterval(d);
                    return Self(w);
                })
        .Method("PrependInterval",
                [](LuaTween& w, float d) {
                    if (auto* s = w.AsSequence()) s->PrependInterval(d);
                    return Self(w);
                })
        .Method("AppendCallback",
                [](LuaTween& w, const ScriptFn& fn) {
                    // The sequence itself becomes owned by the script, not one of the tweens
                    // inside it, because the callback is stored on the sequence. The same applies
                    // to the other two callback operations.
                    if (auto* s = w.AsSequence()) s->AppendCallback(Owned(s, fn));
                    return Self(w);
                })
        .Method("PrependCallback",
                [](LuaTween& w, const ScriptFn& fn) {
                    if (auto* s = w.AsSequence()) s->PrependCallback(Owned(s, fn));
                    return Self(w);
                })
        .Method("InsertCallback", [](LuaTween& w, float at, const ScriptFn& fn) {
            if (auto* s = w.AsSequence()) s->InsertCallback(at, Owned(s, fn));
            return Self(w);
        });
}

// ---- waiting from a coroutine ------------------------------------------------------------------

// What a coroutine yields to wait for a tween (tween:WaitForCompletion() and friends): the
// routine polls IsDone once a frame. A killed tween ends every wait.
struct TweenWait {
    // Each value is one question IsDone can ask. loops is read for ElapsedLoops alone and position
    // for Position alone; the other waits leave them at 0.
    enum class Until { Completion, Kill, ElapsedLoops, Position, Start };
    // The members are filled by position in RegisterTweenWaits, as in TweenWait{handle,
    // U::Position, 0, position}, so changing their order here changes what those lists mean.
    engine::TweenHandle handle;
    Until until = Until::Completion;
    int loops = 0;
    float position = 0;

    bool IsDone() const {
        const Tween* t = handle.Get();
        // Has to precede the switch: a dead tween cannot be asked anything, and a coroutine
        // waiting for completion would otherwise hang once its tween was killed early.
        if (!t || !t->IsActive()) return true;
        switch (until) {
            case Until::Completion: return t->IsComplete();
            // A wait for the kill ends through the test above, so as long as the tween is active
            // the answer is no.
            case Until::Kill: return false;
            // The comparison is not for equality, since several loops may pass between two polls:
            // waiting for 2 also ends when the count goes from 1 to 3. A wait for 0 loops is over
            // at the first poll.
            case Until::ElapsedLoops: return t->CompletedLoops() >= loops;
            // Position counts time across loops, as Elapsed() does for scripts. With a loop of 1
            // second, a position of 1.5 is reached halfway through the second loop. Frames seldom
            // land on the exact value, hence the comparison with >=.
            case Until::Position: return t->Elapsed(true) >= position;
            case Until::Start: return t->IsInitialized();
        }
        // Reached only by a value outside the enumeration; answering true lets the coroutine go on
        // instead of waiting forever.
        return true;
    }
};
using WaitPtr = std::shared_ptr<TweenWait>;

void RegisterTweenWaits(binding::LuaEnv& env, binding::Class<LuaTween>& c) {
    binding::Class<TweenWait>(env, "Tweening.TweenWait").Method("IsDone", &TweenWait::IsDone);
    using U = TweenWait::Until;
    // Makes the waits that need no number. The TweenWait is built with braces and then moved into
    // make_shared, because the struct has no constructor that make_shared could pass the members
    // to. A wait on a tween already gone is valid and is done at its first poll.
    auto wait = [](U until) {
        return [until](LuaTween& w) { return std::make_shared<TweenWait>(TweenWait{w.handle, until}); };
    };
    c.Method("WaitForCompletion", wait(U::Completion))
        .Method("WaitForKill", wait(U::Kill))
        .Method("WaitForStart", wait(U::Start))
        .Method("WaitForElapsedLoops",
                [](LuaTween& w, int loops) {
                    return std::make_shared<TweenWait>(TweenWait{w.handle, U::ElapsedLoops, loops});
                })
        .Method("WaitForPosition", [](LuaTween& w, float position) {
            // The 0 fills loops, which stands before position in the struct and is not read for
            // this kind of wait.
            return std::make_shared<TweenWait>(TweenWait{w.handle, U::Position, 0, position});
        });
}

// ---- creation and global controls ---------------------------------------------------------------

struct Tweens {};

// A tween of a value a script reads and writes through its own getter and setter.
template <class T>
TweenPtr ToValue(const ScriptFunction<T()>& getter, const ScriptFunction<void(T)>& setter, T end, float duration,
                 TweenValueKind kind) {
    // The callables are copied into the lambdas, because the tween calls them long after the
    // ScriptFunction arguments of this call are gone. A missing getter yields a default
    // TweenValue, and a missing setter discards the value.
    auto get = [getter = getter.fn] { return getter ? TweenValue(getter()) : TweenValue(); };
    auto set = [setter = setter.fn](const TweenValue& v) {
        if (!setter) return;
        // Unpacks the generic value into what the setter takes. The choice is made at compile
        // time, since a call such as setter(v.AsVector2()) would not compile for a T of another
        // kind. A new T needs its own line here, otherwise the setter would silently never be
        // called.
        if constexpr (std::is_same_v<T, float>) setter(v.v[0]);
        if constexpr (std::is_same_v<T, Vector2>) setter(v.AsVector2());
        if constexpr (std::is_same_v<T, Vector3>) setter(v.AsVector3());
        if constexpr (std::is_same_v<T, Vector4>) setter(v.AsVector4());
        if constexpr (std::is_same_v<T, Color>) setter(v.AsColor());
        if constexpr (std::is_same_v<T, Quaternion>) setter(v.AsQuaternion());
    };
    Tween* t = TweenManager::To(get, set, TweenValue(end), duration, kind);
    // Called for its effect on the owner; the callable it returns is not needed, as the lambdas
    // already hold it. With both functions present the owner of the setter stands.
    Owned(t, getter);
    Owned(t, setter);
    return Wrap(t);
}

template <class T>
auto ToOverload(TweenValueKind kind) {
    // Taking the end as Exact<T> keeps the kinds apart: for {x=1, y=2, z=3} TableKind answers
    // Vector3, so the overloads for Vector2, Vector4 and Color do not match. T and kind have to be
    // given as a matching pair.
    return [kind](const ScriptFunction<T()>& getter, const ScriptFunction<void(T)>& setter, const Exact<T>& end,
                  float duration) { return ToValue<T>(getter, setter, end.value, duration, kind); };
}

// The id or target a global control names: an engine object, a number or a text.
template <class ById, class ByTarget>
void Control(binding::Class<Tweens>& c, const char* name, ById byId, ByTarget byTarget) {
    // Registers one control in three forms that differ in the first argument; the number and text
    // forms both end in byId. The flag travels on as an optional, so each control applies its own
    // default, and the ones with no use for it leave the parameter unnamed.
    c.StaticMethod(
        name, [byTarget](engine::Object* target, std::optional<bool> flag) { return byTarget(target, flag); },
        [byId](double id, std::optional<bool> flag) { return byId(engine::TweenId(id), flag); },
        [byId](const std::string& id, std::optional<bool> flag) {
            return byId(engine::TweenId(std::string_view(id)), flag);
        });
}

void RegisterTweens(binding::LuaEnv& env) {
    binding::Class<Tweens> c(env, "Tweening.Tweens");
    // A Lua function carries no parameter types, so getter and setter cannot tell these overloads
    // apart; the end value does. Float and text take it directly, the vector kinds, Color and
    // Quaternion through Exact.
    c.StaticMethod(
         "To",
         [](const ScriptFunction<float()>& getter, const ScriptFunction<void(float)>& setter, float end,
            float duration) { return ToValue<float>(getter, setter, end, duration, TweenValueKind::Float); },
         [](const ScriptFunction<std::string()>& getter, const ScriptFunction<void(std::string)>& setter,
            const std::string& end, float duration) {
             // Text has its own manager overload working on std::string rather than TweenValue, so
             // it cannot go through ToValue. The handling of missing functions and of the owner is
             // the same.
             Tween* t = TweenManager::To([getter = getter.fn] { return getter ? getter() : std::string(); },
                                         [setter = setter.fn](const std::string& s) {
                                             if (setter) setter(s);
                                         },
                                         end, duration);
             Owned(t, getter);
             Owned(t, setter);
             return Wrap(t);
         },
         ToOverload<Color>(TweenValueKind::Color), ToOverload<Quaternion>(TweenValueKind::Quaternion),
         ToOverload<Vector4>(TweenValueKind::Vector4), ToOverload<Vector3>(TweenValueKind::Vector3),
         ToOverload<Vector2>(TweenValueKind::Vector2))
        .StaticMethod("Sequence", [] { return Wrap(TweenManager::CreateSequence()); })
        .StaticMethod(
            "Punch",
            [](const ScriptFunction<Vector3()>& getter, const ScriptFunction<void(Vector3)>& setter,
               const Vector3& direction, float duration, std::optional<int> vibrato, std::optional<float> elasticity) {
                // Without a getter the punch starts from a default Vector3. An omitted vibrato is
                // 10 and an omitted elasticity 1, as in the DOPunch shortcuts of transforms.
                Tween* t = TweenManager::Punch([g = getter.fn] { return TweenValue(g ? g() : Vector3()); },
                                               [s = setter.fn](const TweenValue& v) {
                                                   if (s) s(v.AsVector3());
                                               },
                                               direction, duration, vibrato.value_or(10), elasticity.value_or(1));
                Owned(t, getter);
                Owned(t, setter);
                return Wrap(t);
            })
        .StaticMethod("Shake",
                      [](const ScriptFunction<Vector3()>& getter, const ScriptFunction<void(Vector3)>& setter,
                         float duration, std::optional<float> strength, std::optional<int> vibrato,
                         std::optional<float> randomness, std::optional<bool> fadeOut) {
                          // One number stands for the three axes: a strength of 0.5 becomes (0.5,
                          // 0.5, 0.5), and an omitted one (3, 3, 3).
                          const float k = strength.value_or(3);
                          Tween* t = TweenManager::Shake([g = getter.fn] { return TweenValue(g ? g() : Vector3()); },
                                                         [s = setter.fn](const TweenValue& v) {
                                                             if (s) s(v.AsVector3());
                                                         },
                                                         Vector3(k, k, k), duration, vibrato.value_or(10),
                                                         fadeOut.value_or(true));
                          Owned(t, getter);
                          Owned(t, setter);
                          return Wrap(t);
                      })
        .StaticMethod("KillAll",
                      [](std::optional<bool> complete) { return TweenManager::KillAll(complete.value_or(false)); })
        .StaticMethod("CompleteAll", [] { return TweenManager::CompleteAll(); })
        .StaticMethod("PauseAll", [] { return TweenManager::PauseAll(); })
        .StaticMethod("PlayAll", [] { return TweenManager::PlayAll(); })
        .StaticMethod("RestartAll", [](std::optional<bool> d) { return TweenManager::RestartAll(d.value_or(true)); })
        .StaticMethod("RewindAll", [](std::optional<bool> d) { return TweenManager::RewindAll(d.value_or(true)); })
        .StaticMethod("TotalPlayingTweens", [] { return TweenManager::TotalPlayingTweens(); })
        .StaticMethod("TotalActiveTweens", [] { return TweenManager::TotalActiveTweens(); })
        .StaticMethod("SetTweensCapacity", [](int t, int s) { TweenManager::SetTweensCapacity(t, s); });
    // The flag is the complete flag of tween:Kill and is false when omitted. What the manager
    // returns goes back to the script, as with the controls below.
    Control(
        c, "Kill",
        [](const engine::TweenId& id, std::optional<bool> f) { return TweenManager::Kill(id, f.value_or(false)); },
        [](engine::Object* t, std::optional<bool> f) { return TweenManager::Kill(t, f.value_or(false)); });
    Control(
        c, "Complete", [](const engine::TweenId& id, std::optional<bool>) { return TweenManager::Complete(id); },
        [](engine::Object* t, std::optional<bool>) { return TweenManager::Complete(t); });
    Control(
        c, "Pause", [](const engine::TweenId& id, std::optional<bool>) { return TweenManager::Pause(id); },
        [](engine::Object* t, std::optional<bool>) { return TweenManager::Pause(t); });
    Control(
        c, "Play", [](const engine::TweenId& id, std::optional<bool>) { return TweenManager::Play(id); },
        [](engine::Object* t, std::optional<bool>) { return TweenManager::Play(t); });
    Control(
        c, "TogglePause", [](const engine::TweenId& id, std::optional<bool>) { return TweenManager::TogglePause(id); },
        [](engine::Object* t, std::optional<bool>) { return TweenManager::TogglePause(t); });
    Control(
        c, "Restart",
        [](const engine::TweenId& id, std::optional<bool> d) { return TweenManager::Restart(id, d.value_or(true)); },
        [](engine::Object* t, std::optional<bool> d) { return TweenManager::Restart(t, d.value_or(true)); });
    Control(
        c, "Rewind",
        [](const engine::TweenId& id, std::optional<bool> d) { return TweenManager::Rewind(id, d.value_or(true)); },
        [](engine::Object* t, std::optional<bool> d) { return TweenManager::Rewind(t, d.value_or(true)); });
    // Here the flag refines a question rather than an action; it is passed to the manager as false
    // when omitted.
    Control(
        c, "IsTweening",
        [](const engine::TweenId& id, std::optional<bool> p) {
            return TweenManager::IsTweening(id, p.value_or(false));
        },
        [](engine::Object* t, std::optional<bool> p) { return TweenManager::IsTweening(t, p.value_or(false)); });
    // Cannot use Control, because the time stands between the target and the flag. The three ways
    // to name the tweens are spelled out instead.
    c.StaticMethod(
        "Goto",
        [](engine::Object* t, float to, std::optional<bool> play) {
            return TweenManager::Goto(t, to, play.value_or(false));
        },
        [](double id, float to, std::optional<bool> play) {
            return TweenManager::Goto(engine::TweenId(id), to, play.value_or(false));
        },
        [](const std::string& id, float to, std::optional<bool> play) {
            return TweenManager::Goto(engine::TweenId(std::string_view(id)), to, play.value_or(false));
        });
    // s is a reference, so the lambdas that capture it refer to the manager's settings object and
    // not to a local that ends with this function. A write from a script changes the settings for
    // whoever uses the manager, not for one script environment.
    auto& s = TweenManager::settings();
    c.StaticProperty(
         "defaultEaseType", [&s] { return s.defaultEaseType; }, [&s](Ease e) { s.defaultEaseType = e; })
        .StaticProperty(
            "defaultLoopType", [&s] { return s.defaultLoopType; }, [&s](LoopType l) { s.defaultLoopType = l; })
        .StaticProperty(
            "defaultAutoKill", [&s] { return s.defaultAutoKill; }, [&s](bool k) { s.defaultAutoKill = k; })
        .StaticProperty(
            "defaultRecyclable", [&s] { return s.defaultRecyclable; }, [&s](bool r) { s.defaultRecyclable = r; })
        .StaticProperty(
            "useSafeMode", [&s] { return s.useSafeMode; }, [](bool) {})
        .StaticProperty(
            "timeScale", [&s] { return s.timeScale; }, [&s](float t) { s.timeScale = t; })
        .StaticProperty(
            "defaultEaseOvershootOrAmplitude", [&s] { return s.defaultEaseOvershootOrAmplitude; },
            [&s](float v) { s.defaultEaseOvershootOrAmplitude = v; })
        .StaticProperty(
            "defaultEasePeriod", [&s] { return s.defaultEasePeriod; }, [&s](float v) { s.defaultEasePeriod = v; });
}

void RegisterEnums(binding::LuaEnv& env) {
    // The numbers are written by hand and have to equal the values of engine::Ease. From 2 to 31
    // they run in threes, In, Out and InOut of one curve, so InQuad is 5, OutQuad 6 and InOutQuad
    // 7. Flash breaks the pattern with a plain form at 32 before its three.
    binding::Enum<Ease>(
        env, "Tweening.Ease",
        {{"Unset", 0},         {"Linear", 1},         {"InSine", 2},          {"OutSine", 3},     {"InOutSine", 4},
         {"InQuad", 5},        {"OutQuad", 6},        {"InOutQuad", 7},       {"InCubic", 8},     {"OutCubic", 9},
         {"InOutCubic", 10},   {"InQuart", 11},       {"OutQuart", 12},       {"InOutQuart", 13}, {"InQuint", 14},
         {"OutQuint", 15},     {"InOutQuint", 16},    {"InExpo", 17},         {"OutExpo", 18},    {"InOutExpo", 19},
         {"InCirc", 20},       {"OutCirc", 21},       {"InOutCirc", 22},      {"InElastic", 23},  {"OutElastic", 24},
         {"InOutElastic", 25}, {"InBack", 26},        {"OutBack", 27},        {"InOutBack", 28},  {"InBounce", 29},
         {"OutBounce", 30},    {"InOutBounce", 31},   {"Flash", 32},          {"InFlash", 33},    {"OutFlash", 34},
         {"InOutFlash", 35},   {"INTERNAL_Zero", 36}, {"INTERNAL_Custom", 37}});
    // As with Ease, the values of this and the next two enumerations have to agree with the
    // engine's own.
    binding::Enum<LoopType>(env, "Tweening.LoopType", {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
    binding::Enum<engine::RotateMode>(env, "Tweening.RotateMode", {{"Fast", 0}, {"FastBeyond360", 1}});
    binding::Enum<engine::PathType>(env, "Tweening.PathType", {{"Linear", 0}, {"CatmullRom", 1}});
}

// ---- shortcuts on engine objects ----------------------------------------------------------------

void RegisterTransformShortcuts(binding::LuaEnv& env) {
    using engine::Transform;
    using S = TweenShortcuts;
    // Snapping is off unless asked for. The lambdas below copy this helper, as they run after the
    // function has returned.
    auto snap = [](std::optional<bool> s) { return s.value_or(false); };
    // Uses the class name under which lua/TransformRegistration.cpp registers transforms, so the
    // shortcuts join the methods found there. Each one passes the address of the transform to the
    // engine and wraps the result, which makes a null tween a null result. DOScale takes one
    // number or a vector.
    binding::Class<Transform>(env, "Engine.Transform")
        .Method("DOMove", [snap](Transform& t, const Vector3& v, float d,
                                 std::optional<bool> s) { return Wrap(S::DOMove(&t, v, d, snap(s))); })
        .Method("DOMoveX", [snap](Transform& t, float v, float d,
                                  std::optional<bool> s) { return Wrap(S::DOMoveX(&t, v, d, snap(s))); })
        .Method("DOMoveY", [snap](Transform& t, float v, float d,
                                  std::optional<bool> s) { return Wrap(S::DOMoveY(&t, v, d, snap(s))); })
        .Method("DOMoveZ", [snap](Transform& t, float v, float d,
                                  std::optional<bool> s) { return Wrap(S::DOMoveZ(&t, v, d, snap(s))); })
        .Method("DOLocalMove", [snap](Transform& t, const Vector3& v, float d,
                                      std::optional<bool> s) { return Wrap(S::DOLocalMove(&t, v, d, snap(s))); })
        .Method("DOLocalMoveX", [snap](Transform& t, float v, float d,
                                       std::optional<bool> s) { return Wrap(S::DOLocalMoveX(&t, v, d, snap(s))); })
        .Method("DOLocalMoveY", [snap](Transform& t, float v, float d,
                                       std::optional<bool> s) { return Wrap(S::DOLocalMoveY(&t, v, d, snap(s))); })
        .Method("DOLocalMoveZ", [snap](Transform& t, float v, float d,
                                       std::optional<bool> s) { return Wrap(S::DOLocalMoveZ(&t, v, d, snap(s))); })
        .Method("DORotate",
                [](Transform& t, const Vector3& v, float d, std::optional<engine::RotateMode> m) {
                    // An omitted mode is Fast, for world and local rotation alike.
                    return Wrap(S::DORotate(&t, v, d, m.value_or(engine::RotateMode::Fast)));
                })
        .Method("DOLocalRotate",
                [](Transform& t, const Vector3& v, float d, std::optional<engine::RotateMode> m) {
                    return Wrap(S::DOLocalRotate(&t, v, d, m.value_or(engine::RotateMode::Fast)));
                })
        .Method("DORotateQuaternion",
                [](Transform& t, const Quaternion& q, float d) { return Wrap(S::DORotateQuaternion(&t, q, d)); })
        .Method("DOLocalRotateQuaternion",
                [](Transform& t, const Quaternion& q, float d) { return Wrap(S::DOLocalRotateQuaternion(&t, q, d)); })
        .Method(
            "DOScale", [](Transform& t, float v, float d) { return Wrap(S::DOScale(&t, v, d)); },
            [](Transform& t, const Vector3& v, float d) { return Wrap(S::DOScale(&t, v, d)); })
        .Method("DOScaleX", [](Transform& t, float v, float d) { return Wrap(S::DOScaleX(&t, v, d)); })
        .Method("DOScaleY", [](Transform& t, float v, float d) { return Wrap(S::DOScaleY(&t, v, d)); })
        .Method("DOScaleZ", [](Transform& t, float v, float d) { return Wrap(S::DOScaleZ(&t, v, d)); });
    // The three punch shortcuts share one signature, so a single adapter supplies their defaults.
    // The function pointer is copied into the lambda that the class keeps.
    auto punch = [](engine::Tweener* (*op)(Transform*, Vector3, float, int, float)) {
        return
            [op](Transform& t, const Vector3& p, float d, std::optional<int> vibrato, std::optional<float> elasticity) {
                return Wrap(op(&t, p, d, vibrato.value_or(10), elasticity.value_or(1)));
            };
    };
    auto shake = [](engine::Tweener* (*op)(Transform*, float, Vector3, int, bool), float defaultStrength) {
        // The strength is Exact here so that a table with x and y alone, or a Color, is not taken
        // for a strength vector. A number or no strength at all goes to the uniform form.
        auto vector = [op](Transform& t, float d, const Exact<Vector3>& s, std::optional<int> vibrato,
                           std::optional<float> randomness, std::optional<bool> snapping, std::optional<bool> fadeOut) {
            return Wrap(op(&t, d, s.value, vibrato.value_or(10), fadeOut.value_or(true)));
        };
        auto uniform = [op, defaultStrength](Transform& t, float d, std::optional<float> s, std::optional<int> vibrato,
                                             std::optional<float> randomness, std::optional<bool> snapping,
                                             std::optional<bool> fadeOut) {
            // An omitted strength depends on the shortcut: DOShakeRotation(1) shakes with (90, 90,
            // 90), DOShakePosition(1) with (1, 1, 1). A given number replaces it on the three
            // axes.
            const float k = s.value_or(defaultStrength);
            return Wrap(op(&t, d, Vector3(k, k, k), vibrato.value_or(10), fadeOut.value_or(true)));
        };
        // Two lambdas have two types, so they travel as a pair and are taken apart below, where
        // Method receives them as separate overloads.
        return std::make_pair(vector, uniform);
    };
    auto [shakePosV, shakePosU] = shake(&S::DOShakePosition, 1);
    auto [shakeRotV, shakeRotU] = shake(&S::DOShakeRotation, 90);
    auto [shakeScaleV, shakeScaleU] = shake(&S::DOShakeScale, 1);
    binding::Class<Transform>(env, "Engine.Transform")
        .Method("DOPunchPosition", punch(&S::DOPunchPosition))
        .Method("DOPunchScale", punch(&S::DOPunchScale))
        .Method("DOPunchRotation", punch(&S::DOPunchRotation))
        .Method("DOShakePosition", shakePosV, shakePosU)
        .Method("DOShakeRotation", shakeRotV, shakeRotU)
        .Method("DOShakeScale", shakeScaleV, shakeScaleU);
    // Paths take a table of Vector3 waypoints; the path mode and gizmo colour the usual library
    // takes after the resolution are accepted and have no effect here.
    auto path = [](engine::Tweener* (*op)(Transform*, std::vector<Vector3>, float, engine::PathType, int)) {
        return [op](Transform& t, const std::vector<Vector3>& waypoints, float d, std::optional<engine::PathType> type,
                    std::optional<int> pathMode, std::optional<int> resolution) {
            // An omitted type is Linear and an omitted resolution 10. As pathMode stands before
            // the resolution, a script that sets the resolution has to fill that place too.
            return Wrap(op(&t, waypoints, d, type.value_or(engine::PathType::Linear), resolution.value_or(10)));
        };
    };
    auto jump = [](engine::Tweener* (*op)(Transform*, Vector3, float, int, float, bool)) {
        // Power, number of jumps and duration have no defaults, and the duration comes after the
        // other two, unlike in the move shortcuts where it follows the end value.
        return [op](Transform& t, const Vector3& to, float power, int jumps, float d, std::optional<bool> snapping) {
            return Wrap(op(&t, to, power, jumps, d, snapping.value_or(false)));
        };
    };
    auto blend = [](engine::Tweener* (*op)(Transform*, Vector3, float, bool)) {
        return [op](Transform& t, const Vector3& by, float d, std::optional<bool> snapping) {
            return Wrap(op(&t, by, d, snapping.value_or(false)));
        };
    };
    binding::Class<Transform>(env, "Engine.Transform")
        .Method("DOPath", path(&S::DOPath))
        .Method("DOLocalPath", path(&S::DOLocalPath))
        .Method("DOJump", jump(&S::DOJump))
        .Method("DOLocalJump", jump(&S::DOLocalJump))
        .Method("DOBlendableMoveBy", blend(&S::DOBlendableMoveBy))
        .Method("DOBlendableLocalMoveBy", blend(&S::DOBlendableLocalMoveBy));
}

void RegisterInterfaceShortcuts(binding::LuaEnv& env) {
    using S = TweenShortcuts;
    auto snap = [](std::optional<bool> s) { return s.value_or(false); };
    // Image and Text get no colour shortcut of their own below; one shared by interface graphics
    // belongs here. CanvasGroup and AudioSource have a separate DOFade, and the type of the
    // pointer passed picks the engine function.
    binding::Class<engine::Graphic>(env, "Engine.UI.Graphic")
        .Method("DOColor", [](engine::Graphic& g, const Color& c, float d) { return Wrap(S::DOColor(&g, c, d)); })
        .Method("DOFade", [](engine::Graphic& g, float a, float d) { return Wrap(S::DOFade(&g, a, d)); });
    binding::Class<engine::CanvasGroup>(env, "Engine.CanvasGroup")
        .Method("DOFade", [](engine::CanvasGroup& g, float a, float d) { return Wrap(S::DOFade(&g, a, d)); });
    binding::Class<engine::Image>(env, "Engine.UI.Image")
        .Method("DOFillAmount", [](engine::Image& i, float v, float d) { return Wrap(S::DOFillAmount(&i, v, d)); });
    // Anchored positions and sizes are two-dimensional, so the vector forms take Vector2. Snapping
    // follows the same rule as for transforms.
    binding::Class<engine::RectTransform>(env, "Engine.RectTransform")
        .Method("DOAnchorPos", [snap](engine::RectTransform& r, const Vector2& v, float d,
                                      std::optional<bool> s) { return Wrap(S::DOAnchorPos(&r, v, d, snap(s))); })
        .Method("DOAnchorPosX", [snap](engine::RectTransform& r, float v, float d,
                                       std::optional<bool> s) { return Wrap(S::DOAnchorPosX(&r, v, d, snap(s))); })
        .Method("DOAnchorPosY", [snap](engine::RectTransform& r, float v, float d,
                                       std::optional<bool> s) { return Wrap(S::DOAnchorPosY(&r, v, d, snap(s))); })
        .Method("DOSizeDelta", [snap](engine::RectTransform& r, const Vector2& v, float d, std::optional<bool> s) {
            return Wrap(S::DOSizeDelta(&r, v, d, snap(s)));
        });
    binding::Class<engine::Text>(env, "Engine.UI.Text")
        .Method("DOText", [](engine::Text& t, const std::string& v, float d,
                             std::optional<bool> richText) { return Wrap(S::DOText(&t, v, d)); })
        .Method("DOCounter",
                [](engine::Text& t, int from, int to, float d) { return Wrap(S::DOCounter(&t, from, to, d)); });
    // The optional flag is snapping, off when omitted, as for the rectangle shortcuts above.
    binding::Class<engine::Slider>(env, "Engine.UI.Slider")
        .Method("DOValue", [snap](engine::Slider& sl, float v, float d, std::optional<bool> s) {
            return Wrap(S::DOValue(&sl, v, d, snap(s)));
        });
    binding::Class<engine::AudioSource>(env, "Engine.AudioSource")
        .Method("DOFade", [](engine::AudioSource& a, float v, float d) { return Wrap(S::DOFade(&a, v, d)); });
}

// component:DOKill() and friends: the global controls with the object as the target.
void RegisterTargetControls(binding::LuaEnv& env) {
    using engine::Component;
    // The component itself is the target, not its GameObject, so transform:DOKill() asks for
    // tweens aimed at that transform. Omitted flags have the defaults of the global controls:
    // false for DOKill and the play flag of DOGoto, true for DORestart and DORewind.
    binding::Class<Component>(env, "Engine.Component")
        .Method("DOKill", [](Component& c,
                             std::optional<bool> complete) { return TweenManager::Kill(&c, complete.value_or(false)); })
        .Method("DOComplete", [](Component& c) { return TweenManager::Complete(&c); })
        .Method("DOPause", [](Component& c) { return TweenManager::Pause(&c); })
        .Method("DOPlay", [](Component& c) { return TweenManager::Play(&c); })
        .Method("DOTogglePause", [](Component& c) { return TweenManager::TogglePause(&c); })
        .Method("DORestart",
                [](Component& c, std::optional<bool> d) { return TweenManager::Restart(&c, d.value_or(true)); })
        .Method("DORewind",
                [](Component& c, std::optional<bool> d) { return TweenManager::Rewind(&c, d.value_or(true)); })
        .Method("DOGoto", [](Component& c, float to, std::optional<bool> play) {
            return TweenManager::Goto(&c, to, play.value_or(false));
        });
}

}  // namespace

void RegisterTweenClasses(binding::LuaEnv& env) {
    {
        // The script's tweens go with its environment (restarts after a hot update).
        std::lock_guard lock(env.Mutex());
        // Without this, a tween could call a script function after its Lua state had closed. The
        // core is captured as a raw pointer that only identifies the owner, so the hook does not
        // keep the environment alive. The lock covers the access to the Lua state and is released
        // at the closing brace, before the registrations start.
        AtLuaClose(env.L(), [core = env.Core().get()] { TweenManager::KillOwnedBy(core); });
    }
    RegisterEnums(env);
    // One class object passes through the six functions that follow, which add distinct names to
    // it. The functions after them open the classes they extend by themselves.
    binding::Class<LuaTween> tween(env, "Tweening.Tween");
    RegisterTweenSettings(tween);
    RegisterTweenCallbacks(tween);
    RegisterTweenControls(tween);
    RegisterTweenState(tween);
    RegisterSequenceOperations(tween);
    RegisterTweenWaits(env, tween);
    RegisterTweens(env);
    RegisterTransformShortcuts(env);
    RegisterInterfaceShortcuts(env);
    RegisterTargetControls(env);
}
