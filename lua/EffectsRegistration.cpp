// Effects and script-made images for Lua: particle systems and line renderers (components added
// from templates or by scripts), textures a script makes and paints (Engine.Texture2D), sprites
// cut from them (Engine.Sprite.Create) and text assets made from text (Engine.TextAsset.New).
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "binding/ValueTypes.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Transform.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Color32.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshFormat.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "lua/OwnedByLua.h"
#include "lua/ParticleCurveValues.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::Color;
using engine::MinMaxCurve;
using engine::ParticleSystem;
using engine::Vector3;

// A MinMaxCurve property read as its constant (the larger of two), written as a constant.
auto ConstantOf(MinMaxCurve ParticleSystem::*member) {
    // Both lambdas hold the member pointer by value, so one helper serves any curve of the system.
    // The write replaces the whole curve, not just its constant: a range of 2 to 5 reads as 5, and
    // writing that 5 back leaves a plain constant with the lower end gone.
    return std::make_pair([member](ParticleSystem& p) { return (p.*member).constantMax; },
                          [member](ParticleSystem& p, float v) { p.*member = MinMaxCurve(v); });
}

// Binds the flat view of a particle system, where a curve setting looks like one number. The
// modules bound in RegisterModules edit the same members, so a change made through either view
// shows in the other.
void RegisterParticles(binding::LuaEnv& env) {
    using P = ParticleSystem;
    // Each pair unpacks into the getter and setter that the matching Property call below takes.
    auto [getLifetime, setLifetime] = ConstantOf(&P::startLifetime);
    auto [getSpeed, setSpeed] = ConstantOf(&P::startSpeed);
    auto [getSize, setSize] = ConstantOf(&P::startSize);
    // This rotation is passed through unscaled, so it is in the degrees the system keeps, whereas
    // the main module's startRotation takes radians: 90 here is the same setting as pi / 2 there.
    auto [getRotation, setRotation] = ConstantOf(&P::startRotation);
    auto [getDelay, setDelay] = ConstantOf(&P::startDelay);
    // Exposed as emissionRate on the system and as rateOverTime on the emission module; both names
    // reach this one member.
    auto [getRate, setRate] = ConstantOf(&P::rateOverTime);
    // An omitted flag counts as false, so a bare Stop() does not ask for a clear and Simulate(t)
    // does not ask for a restart. Writing startColor sets both ends of the colour range, which
    // ends any random spread between them, while reading it gives the startColor end alone.
    binding::Class<P>(env, "Engine.ParticleSystem")
        .Base<engine::Component>()
        .Method("Play", &P::Play)
        .Method("Stop", [](P& p, std::optional<bool> clear) { p.Stop(clear.value_or(false)); })
        .Method("Pause", &P::Pause)
        .Method("Clear", &P::Clear)
        .Method("Emit", &P::Emit)
        .Method("Simulate", [](P& p, float t, std::optional<bool> restart) { p.Simulate(t, restart.value_or(false)); })
        .Property("isPlaying", &P::isPlaying)
        .Property("isPaused", &P::isPaused)
        .Property("isStopped", &P::isStopped)
        .Property("isEmitting", &P::isEmitting)
        .Property("particleCount", &P::particleCount)
        .Property("time", &P::time)
        .Field("duration", &P::duration)
        .Field("loop", &P::looping)
        .Field("prewarm", &P::prewarm)
        .Property("startLifetime", getLifetime, setLifetime)
        .Property("startSpeed", getSpeed, setSpeed)
        .Property("startSize", getSize, setSize)
        .Property("startRotation", getRotation, setRotation)
        .Property("startDelay", getDelay, setDelay)
        .Property("emissionRate", getRate, setRate)
        .Property(
            "startColor", [](P& p) { return p.startColor; },
            [](P& p, const Color& c) { p.startColor = p.startColorMax = c; })
        .Field("gravityModifier", &P::gravityModifier)
        .Field("maxParticles", &P::maxParticles)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("useAutoRandomSeed", &P::useAutoRandomSeed)
        .Field("randomSeed", &P::randomSeed)
        .Field("simulationSpace", &P::simulationSpace)
        .Method("AddBurst",
                [](P& p, float time, int count, std::optional<int> cycles, std::optional<float> interval) {
                    // The braces fill the burst in its members' order: time, count, cycles,
                    // interval. Left-out arguments become one cycle and an interval of 0.01, so
                    // AddBurst(0, 30) stores {0, 30, 1, 0.01}. Bursts are appended in call order,
                    // and calling again with the same time adds a second entry.
                    p.bursts.push_back({time, count, cycles.value_or(1), interval.value_or(0.01f)});
                })
        .Method("ClearBursts", [](P& p) { p.bursts.clear(); });
    binding::Enum<engine::ParticleSystemSimulationSpace>(env, "Engine.ParticleSystemSimulationSpace",
                                                         {{"Local", 0}, {"World", 1}});
}

// ---- curve and colour values --------------------------------------------------------------------

using engine::Gradient;
using engine::GradientAlphaKey;
using engine::GradientKey;
using engine::MinMaxGradient;
using AnimCurvePtr = std::shared_ptr<engine::AnimationCurve>;

// Turns a curve pointer from Lua into a value, with nil giving a default curve. The result is a
// copy, so later edits to the script's curve object do not reach whatever stored it; the script
// has to assign the curve again.
engine::AnimationCurve CurveOf(const AnimCurvePtr& c) { return c ? *c : engine::AnimationCurve(); }

// Keys and gradients cross to Lua as shared objects but are stored by value. Reading colorKeys or
// alphaKeys therefore hands out copies: changing the time of a key in the returned list alters the
// gradient only once the list is assigned back.
void RegisterGradients(binding::LuaEnv& env) {
    binding::Class<GradientKey>(env, "Engine.GradientColorKey")
        .StaticMethod("New",
                      [](const Color& c, float time) {
                          // Scripts pass the colour first and the time second, while the struct
                          // starts with its time, hence the swapped order in the braces.
                          return std::make_shared<GradientKey>(GradientKey{time, c});
                      })
        .CallableAsNew()
        .Field("color", &GradientKey::color)
        .Field("time", &GradientKey::time);
    binding::Class<GradientAlphaKey>(env, "Engine.GradientAlphaKey")
        .StaticMethod("New",
                      [](float alpha, float time) {
                          // The same swap as for the colour key: (alpha, time) from the script
                          // becomes {time, alpha} in the struct.
                          return std::make_shared<GradientAlphaKey>(GradientAlphaKey{time, alpha});
                      })
        .CallableAsNew()
        .Field("alpha", &GradientAlphaKey::alpha)
        .Field("time", &GradientAlphaKey::time);
    using ColorKeys = std::vector<std::shared_ptr<GradientKey>>;
    using AlphaKeys = std::vector<std::shared_ptr<GradientAlphaKey>>;
    // Unpacks the pointers into plain keys and skips nil entries, so a list of three with one nil
    // yields two keys. Dropping is harmless to the others because a key carries its own time and
    // does not depend on its place in the list.
    auto colorKeys = [](const ColorKeys& keys) {
        std::vector<GradientKey> out;
        for (const auto& k : keys)
            if (k) out.push_back(*k);
        return out;
    };
    // Both converters are captured by value in the setters below, which run long after this
    // function has returned; capturing them by reference would leave the setters with dangling
    // references.
    auto alphaKeys = [](const AlphaKeys& keys) {
        std::vector<GradientAlphaKey> out;
        for (const auto& k : keys)
            if (k) out.push_back(*k);
        return out;
    };
    // SetKeys takes both key lists at once. The colorKeys setter therefore passes the gradient's
    // present alpha keys along, and the alphaKeys setter its present colour keys, so that
    // assigning one list keeps the other.
    binding::Class<Gradient>(env, "Engine.Gradient")
        .StaticMethod("New", [] { return std::make_shared<Gradient>(); })
        .CallableAsNew()
        .Method("SetKeys", [colorKeys, alphaKeys](Gradient& g, const ColorKeys& c,
                                                  const AlphaKeys& a) { g.SetKeys(colorKeys(c), alphaKeys(a)); })
        .Method("Evaluate", &Gradient::Evaluate)
        .Property(
            "colorKeys",
            [](Gradient& g) {
                // New key objects are built on each read, so two reads never share keys.
                ColorKeys out;
                for (const GradientKey& k : g.keys()) out.push_back(std::make_shared<GradientKey>(k));
                return out;
            },
            [colorKeys](Gradient& g, const ColorKeys& c) { g.SetKeys(colorKeys(c), g.alphaKeys()); })
        .Property(
            "alphaKeys",
            [](Gradient& g) {
                AlphaKeys out;
                for (const GradientAlphaKey& k : g.alphaKeys()) out.push_back(std::make_shared<GradientAlphaKey>(k));
                return out;
            },
            [alphaKeys](Gradient& g, const AlphaKeys& a) { g.SetKeys(g.keys(), alphaKeys(a)); });
    using engine::ParticleSystemGradientMode;
    // New has four forms, told apart by argument count and type: one or two colours, one or two
    // gradients. color and colorMax name the same member, as do gradient and gradientMax. The
    // setters store their value and leave mode alone, so a script that moves an existing object
    // from a colour to a gradient has to set mode as well.
    binding::Class<MinMaxGradient>(env, "Engine.MinMaxGradient")
        .StaticMethod(
            "New", [](const Color& c) { return std::make_shared<MinMaxGradient>(c); },
            [](const Color& a, const Color& b) { return std::make_shared<MinMaxGradient>(a, b); },
            [](const std::shared_ptr<Gradient>& g) { return std::make_shared<MinMaxGradient>(g ? *g : Gradient()); },
            [](const std::shared_ptr<Gradient>& a, const std::shared_ptr<Gradient>& b) {
                // Each side is checked for nil on its own, so one missing gradient becomes a
                // default one and the other is still used.
                return std::make_shared<MinMaxGradient>(a ? *a : Gradient(), b ? *b : Gradient());
            })
        .CallableAsNew()
        .Field("mode", &MinMaxGradient::mode)
        .Field("color", &MinMaxGradient::colorMax)
        .Field("colorMin", &MinMaxGradient::colorMin)
        .Field("colorMax", &MinMaxGradient::colorMax)
        .Property(
            "gradient", [](MinMaxGradient& g) { return std::make_shared<Gradient>(g.gradientMax); },
            [](MinMaxGradient& g, const std::shared_ptr<Gradient>& v) { g.gradientMax = v ? *v : Gradient(); })
        .Property(
            "gradientMin", [](MinMaxGradient& g) { return std::make_shared<Gradient>(g.gradientMin); },
            [](MinMaxGradient& g, const std::shared_ptr<Gradient>& v) { g.gradientMin = v ? *v : Gradient(); })
        .Property(
            "gradientMax", [](MinMaxGradient& g) { return std::make_shared<Gradient>(g.gradientMax); },
            [](MinMaxGradient& g, const std::shared_ptr<Gradient>& v) { g.gradientMax = v ? *v : Gradient(); })
        .Method("Evaluate", [](MinMaxGradient& g, float time, std::optional<float> lerp) {
            // A left-out lerp counts as 1, the same value the start colour setter of the main
            // module passes.
            return g.Evaluate(time, lerp.value_or(1));
        });
    binding::Enum<ParticleSystemGradientMode>(
        env, "Engine.ParticleSystemGradientMode",
        {{"Color", 0}, {"Gradient", 1}, {"TwoColors", 2}, {"TwoGradients", 3}, {"RandomColor", 4}});
}

// Binds the curve value that the module properties read and write. constant is a second name for
// constantMax, and curve for curveMax. The curve getters return copies, so an edited curve has to
// be assigned back to take effect.
void RegisterCurves(binding::LuaEnv& env) {
    binding::Class<MinMaxCurve>(env, "Engine.MinMaxCurve")
        .StaticMethod(
            "New", [](float c) { return std::make_shared<MinMaxCurve>(c); },
            [](float min, float max) { return std::make_shared<MinMaxCurve>(min, max); },
            [](float multiplier, const AnimCurvePtr& curve) {
                // The curve is copied in through CurveOf, so nil is accepted and the script's
                // object stays independent.
                return std::make_shared<MinMaxCurve>(multiplier, CurveOf(curve));
            },
            [](float multiplier, const AnimCurvePtr& min, const AnimCurvePtr& max) {
                // The script gives min before max, but the constructor used here takes one curve,
                // so it receives max, the curve that the plain curve property reads.
                auto c = std::make_shared<MinMaxCurve>(multiplier, CurveOf(max));
                // The mode has to be set by hand, since the constructor was given a single curve
                // and knows nothing of the lower one stored next.
                c->mode = engine::ParticleSystemCurveMode::TwoCurves;
                c->curveMin = CurveOf(min);
                return c;
            })
        .CallableAsNew()
        .Field("mode", &MinMaxCurve::mode)
        .Field("constant", &MinMaxCurve::constantMax)
        .Field("constantMin", &MinMaxCurve::constantMin)
        .Field("constantMax", &MinMaxCurve::constantMax)
        .Field("curveMultiplier", &MinMaxCurve::curveMultiplier)
        .Property(
            "curve", [](MinMaxCurve& c) { return std::make_shared<engine::AnimationCurve>(c.curveMax); },
            [](MinMaxCurve& c, const AnimCurvePtr& v) { c.curveMax = CurveOf(v); })
        .Property(
            "curveMin", [](MinMaxCurve& c) { return std::make_shared<engine::AnimationCurve>(c.curveMin); },
            [](MinMaxCurve& c, const AnimCurvePtr& v) { c.curveMin = CurveOf(v); })
        .Property(
            "curveMax", [](MinMaxCurve& c) { return std::make_shared<engine::AnimationCurve>(c.curveMax); },
            [](MinMaxCurve& c, const AnimCurvePtr& v) { c.curveMax = CurveOf(v); })
        .Method("Evaluate", [](MinMaxCurve& c, float time, std::optional<float> lerp) {
            return c.Evaluate(time, lerp.value_or(1));
        });
    binding::Enum<engine::ParticleSystemCurveMode>(
        env, "Engine.ParticleSystemCurveMode", {{"Constant", 0}, {"Curve", 1}, {"TwoCurves", 2}, {"TwoConstants", 3}});
}

// ---- the particle system's modules ------------------------------------------------------------

// A module of a particle system (ps.main, ps.shape, ...): a view of the system's settings, safe
// once the system is gone (reads defaults, writes nothing).
struct ParticleModule {
    // A handle and not a plain pointer, because a script may keep a module longer than its system
    // lives. The accessors call Get() at each use and test the result; a new accessor must do the
    // same and not store the pointer.
    engine::Ref<ParticleSystem> system;
};
// The module types add no data. They exist as separate types so that each can be bound as its own
// Lua class with its own properties over the same handle.
struct MainModule : ParticleModule {};
struct EmissionModule : ParticleModule {};
struct ShapeModule : ParticleModule {};
struct ColorOverLifetimeModule : ParticleModule {};
struct SizeOverLifetimeModule : ParticleModule {};
struct RotationOverLifetimeModule : ParticleModule {};

// Scripts give rotations in radians, as the usual engine's modules take them; the system keeps
// degrees.
constexpr float RAD_TO_DEG = 180 / std::numbers::pi_v<float>;
// Takes the curve by value, so the system's own copy is untouched. The two constants and the
// multiplier are scaled whatever the mode, which keeps the units right if the mode is switched
// later. The curves' keys stay as they are: the multiplier carries the factor for them.
MinMaxCurve Scaled(MinMaxCurve c, float k) {
    c.constantMin *= k;
    c.constantMax *= k;
    c.curveMultiplier *= k;
    return c;
}

// Binds a plain member of the system as a property of a module. Once the system is gone a read
// gives T{}, that is 0 or false for numbers and flags, which need not be the value a new system
// starts with, and a write is dropped.
template <class M, class T>
void FieldOf(binding::Class<M>& c, const char* name, T ParticleSystem::*member) {
    c.Property(
        name,
        [member](M& m) {
            ParticleSystem* p = m.system.Get();
            return p ? p->*member : T{};
        },
        [member](M& m, T v) {
            if (ParticleSystem* p = m.system.Get()) p->*member = v;
        });
}

// Adds two properties for one curve, name and nameMultiplier. scale converts from the script's
// unit to the stored one, so writes multiply by it and reads divide. With RAD_TO_DEG, writing
// 1.5708 stores about 90, and reading gives 1.5708 again.
template <class M>
void CurveOfSystem(binding::Class<M>& c, const char* name, MinMaxCurve ParticleSystem::*member, float scale = 1) {
    c.Property(
        name,
        [member, scale](M& m) {
            ParticleSystem* p = m.system.Get();
            // The script gets a scaled copy; changing its fields does nothing to the system until
            // the object is assigned to the property.
            return std::make_shared<MinMaxCurve>(p ? Scaled(p->*member, 1 / scale) : MinMaxCurve());
        },
        [member, scale](M& m, const CurveArg& v) {
            if (ParticleSystem* p = m.system.Get()) p->*member = Scaled(v.value, scale);
        });
    // nameMultiplier: the constant, or the curves' multiplier.
    c.Property((std::string(name) + "Multiplier").c_str(),
               [member, scale](M& m) {
                   ParticleSystem* p = m.system.Get();
                   // The literal has to be a float: the lambda's return type is deduced, and both
                   // return statements must agree on it.
                   if (!p) return 0.0f;
                   const MinMaxCurve& v = p->*member;
                   const bool curves = v.mode == engine::ParticleSystemCurveMode::Curve ||
                                       v.mode == engine::ParticleSystemCurveMode::TwoCurves;
                   // In the two curve modes the constants play no part, so the multiplier stands
                   // for the setting. In the other modes it is the upper constant: a range of 2 to
                   // 5 with scale 1 reads as 5.
                   return (curves ? v.curveMultiplier : v.constantMax) / scale;
               },
               [member, scale](M& m, float k) {
                   ParticleSystem* p = m.system.Get();
                   if (!p) return;
                   // A reference, so the branches below change the system's curve in place and
                   // keep its mode and its keys.
                   MinMaxCurve& v = p->*member;
                   if (v.mode == engine::ParticleSystemCurveMode::Curve ||
                       v.mode == engine::ParticleSystemCurveMode::TwoCurves)
                       v.curveMultiplier = k * scale;
                   else if (v.mode == engine::ParticleSystemCurveMode::Constant) v.constantMax = k * scale;
                   else {
                       // The old upper constant is saved before it is overwritten, as the ratio of
                       // new to old is needed for the lower one.
                       const float old = v.constantMax;
                       v.constantMax = k * scale;
                       // Scales the lower constant by the same ratio, so the range keeps its
                       // proportions: with 2 to 4, writing 6 gives 3 to 6. An old upper constant
                       // of 0 has no ratio, so the lower one stays as it is. Writing 0 thus loses
                       // the proportions: 2 to 4 becomes 0 to 0, and a later 6 gives 0 to 6.
                       v.constantMin = old != 0 ? v.constantMin * v.constantMax / old : v.constantMin;
                   }
               });
}

// Binds one Lua class per module and then adds the getters that produce them to the particle
// system class. The modules hold no settings themselves; their properties read and write the
// system's members through the handle.
void RegisterModules(binding::LuaEnv& env) {
    using P = ParticleSystem;
    binding::Class<MainModule> main(env, "Engine.ParticleSystem.MainModule");
    FieldOf(main, "duration", &P::duration);
    FieldOf(main, "loop", &P::looping);
    FieldOf(main, "prewarm", &P::prewarm);
    CurveOfSystem(main, "startDelay", &P::startDelay);
    CurveOfSystem(main, "startLifetime", &P::startLifetime);
    CurveOfSystem(main, "startSpeed", &P::startSpeed);
    CurveOfSystem(main, "startSize", &P::startSize);
    // The factor applies to startRotation and to startRotationMultiplier alike, so scripts see
    // radians in both.
    CurveOfSystem(main, "startRotation", &P::startRotation, RAD_TO_DEG);
    // Gravity is a single float in the system and not a curve, so it is bound as a plain field
    // here, and the curve-shaped gravityModifier is written out by hand below.
    FieldOf(main, "gravityModifierMultiplier", &P::gravityModifier);
    FieldOf(main, "simulationSpace", &P::simulationSpace);
    FieldOf(main, "maxParticles", &P::maxParticles);
    FieldOf(main, "playOnAwake", &P::playOnAwake);
    // Reading wraps the float in a constant curve. Writing evaluates the given curve at time 0
    // with lerp 1 and keeps that one number, so a curve that changes over time reads back as a
    // constant.
    main.Property(
            "gravityModifier",
            [](MainModule& m) {
                P* p = m.system.Get();
                return std::make_shared<MinMaxCurve>(p ? p->gravityModifier : 0.0f);
            },
            [](MainModule& m, const CurveArg& v) {
                if (P* p = m.system.Get()) p->gravityModifier = v.value.Evaluate(0, 1);
            })
        // Colours: one colour, or a random one between two; a gradient gives its start colour.
        .Property(
            "startColor",
            [](MainModule& m) {
                P* p = m.system.Get();
                if (!p) return std::make_shared<MinMaxGradient>();
                // Equal ends are reported as one colour, so a range whose two colours are the same
                // does not read back as a two-colour gradient.
                return p->startColor == p->startColorMax
                           ? std::make_shared<MinMaxGradient>(p->startColor)
                           : std::make_shared<MinMaxGradient>(p->startColor, p->startColorMax);
            },
            [](MainModule& m, const GradientArg& v) {
                P* p = m.system.Get();
                if (!p) return;
                const MinMaxGradient& g = v.value;
                // Two colours map directly onto the two ends that the system stores.
                if (g.mode == engine::ParticleSystemGradientMode::TwoColors) {
                    p->startColor = g.colorMin;
                    p->startColorMax = g.colorMax;
                } else if (g.mode == engine::ParticleSystemGradientMode::TwoGradients) {
                    // The system stores two colours for the start and no gradients, so each
                    // gradient is reduced to its colour at time 0; the rest of its keys are not
                    // kept.
                    p->startColor = g.gradientMin.Evaluate(0);
                    p->startColorMax = g.gradientMax.Evaluate(0);
                } else {
                    // The remaining modes, RandomColor among them, give one colour. Both ends are
                    // set to it so that no spread from an earlier range is left over.
                    p->startColor = p->startColorMax = g.Evaluate(0, 1);
                }
            });

    // burstCount has a getter alone; the list itself is changed through AddBurst and ClearBursts
    // on the particle system.
    binding::Class<EmissionModule> emission(env, "Engine.ParticleSystem.EmissionModule");
    CurveOfSystem(emission, "rateOverTime", &P::rateOverTime);
    emission.Property("burstCount", [](EmissionModule& m) {
        P* p = m.system.Get();
        return p ? static_cast<int>(p->bursts.size()) : 0;
    });

    // The getters return values, so a change to part of a scale that was read stays in the
    // script's copy until the whole scale is assigned.
    binding::Class<ShapeModule> shape(env, "Engine.ParticleSystem.ShapeModule");
    FieldOf(shape, "shapeType", &P::shapeType);
    FieldOf(shape, "radius", &P::shapeRadius);
    FieldOf(shape, "angle", &P::shapeAngle);
    FieldOf(shape, "arc", &P::shapeArc);
    FieldOf(shape, "radiusThickness", &P::shapeRadiusThickness);
    FieldOf(shape, "scale", &P::shapeScale);

    // Unlike the start colour, this gradient is stored whole, with its mode and keys. Assigning
    // color does not touch enabled, which is a separate flag of the system.
    binding::Class<ColorOverLifetimeModule> color(env, "Engine.ParticleSystem.ColorOverLifetimeModule");
    FieldOf(color, "enabled", &P::colorOverLifetimeEnabled);
    color.Property(
        "color",
        [](ColorOverLifetimeModule& m) {
            P* p = m.system.Get();
            return std::make_shared<MinMaxGradient>(p ? p->colorOverLifetime : MinMaxGradient());
        },
        [](ColorOverLifetimeModule& m, const GradientArg& v) {
            if (P* p = m.system.Get()) p->colorOverLifetime = v.value;
        });

    // The curve call adds both size and sizeMultiplier; neither of them changes enabled.
    binding::Class<SizeOverLifetimeModule> size(env, "Engine.ParticleSystem.SizeOverLifetimeModule");
    FieldOf(size, "enabled", &P::sizeOverLifetimeEnabled);
    CurveOfSystem(size, "size", &P::sizeOverLifetime);

    // Gives z and zMultiplier in radians, with the system's value kept in degrees as for the start
    // rotation.
    binding::Class<RotationOverLifetimeModule> rotation(env, "Engine.ParticleSystem.RotationOverLifetimeModule");
    FieldOf(rotation, "enabled", &P::rotationOverLifetimeEnabled);
    CurveOfSystem(rotation, "z", &P::rotationOverLifetime, RAD_TO_DEG);

    // Makes the getter for one module type. The argument serves only to name the type M, and its
    // empty handle is never read.
    auto module = [](auto tag) {
        using M = decltype(tag);
        // Builds a new module at each read, pointing at the system it was read from. The outer
        // braces are for M and the inner ones for its ParticleModule base, so a module type that
        // gains a member of its own needs another initialiser here.
        return [](P& p) { return std::make_shared<M>(M{{engine::Ref<P>(&p)}}); };
    };
    // The same class and Lua name that RegisterParticles binds; this step adds the module getters,
    // and the base class is stated there.
    binding::Class<P>(env, "Engine.ParticleSystem")
        .Property("main", module(MainModule{}))
        .Property("emission", module(EmissionModule{}))
        .Property("shape", module(ShapeModule{}))
        .Property("colorOverLifetime", module(ColorOverLifetimeModule{}))
        .Property("sizeOverLifetime", module(SizeOverLifetimeModule{}))
        .Property("rotationOverLifetime", module(RotationOverLifetimeModule{}));
    // Edge and SingleSidedEdge share the value 12. The numbers have gaps, so they must be given
    // explicitly and not counted up.
    binding::Enum<engine::ParticleSystemShapeType>(env, "Engine.ParticleSystemShapeType",
                                                   {{"Sphere", 0},
                                                    {"Cone", 4},
                                                    {"Box", 5},
                                                    {"Circle", 10},
                                                    {"Edge", 12},
                                                    {"SingleSidedEdge", 12},
                                                    {"Point", 100}});
}

// Widths, colours and flags are bound straight to the members, but the points go through the
// renderer's own methods, so changes to the list pass through SetPositionCount, SetPosition or
// SetPositions.
void RegisterLines(binding::LuaEnv& env) {
    using L = engine::LineRenderer;
    binding::Class<L>(env, "Engine.LineRenderer")
        .Base<engine::Component>()
        .Property("positionCount", &L::positionCount, &L::SetPositionCount)
        .Method("GetPosition", &L::GetPosition)
        .Method("SetPosition", &L::SetPosition)
        .Method("SetPositions", [](L& l, const std::vector<Vector3>& points) { l.SetPositions(points); })
        .Method("GetPositions", [](L& l) { return l.GetPositions(); })
        .Field("startWidth", &L::startWidth)
        .Field("endWidth", &L::endWidth)
        .Field("startColor", &L::startColor)
        .Field("endColor", &L::endColor)
        .Field("loop", &L::loop)
        .Field("useWorldSpace", &L::useWorldSpace);
}

// Matrices as scripts see them: m<row><column> members, points as column vectors.
void RegisterMatrices(binding::LuaEnv& env) {
    using engine::Matrix4x4;
    using engine::Transform;
    using MatrixPtr = std::shared_ptr<Matrix4x4>;
    // Puts a result into an object of its own for Lua to hold. Operations such as inverse and
    // Multiply therefore leave their operands unchanged.
    auto make = [](const Matrix4x4& m) { return std::make_shared<Matrix4x4>(m); };
    binding::Class<Matrix4x4> c(env, "Engine.Matrix4x4");
    // New and identity both give a default matrix, built anew each time, so a script that writes
    // to the one it got from identity does not alter what others get. Multiply with nil returns a
    // copy of the left matrix, and MultiplyPoint is another name for MultiplyPoint3x4.
    c.StaticMethod("New", [] { return std::make_shared<Matrix4x4>(); })
        .CallableAsNew()
        .StaticProperty("identity", [] { return std::make_shared<Matrix4x4>(); })
        .StaticMethod("TRS", [make](const Vector3& p, const engine::Quaternion& q,
                                    const Vector3& s) { return make(Matrix4x4::TRS(p, q, s)); })
        .Property("inverse", [make](Matrix4x4& m) { return make(m.inverse()); })
        .Method("GetPosition", &Matrix4x4::GetPosition)
        .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint3x4)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Method("Multiply", [make](Matrix4x4& a, const MatrixPtr& b) { return make(b ? a * *b : a); })
        .Method("Get", [](Matrix4x4& m, int row, int col) {
            // Rows and columns count from 0, and storage is column first, so Get(0, 3) reads
            // m.m[3][0], the x part of the translation. An index outside 0 to 3 gives 0 and reads
            // no memory.
            return row >= 0 && row < 4 && col >= 0 && col < 4 ? m.m[col][row] : 0.0f;
        });
    // Defines the sixteen members m00 to m33 in a loop; the digits are the row and then the
    // column.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // Row 1 and column 2 make "m12", which reads and writes m.m[2][1]. The accessors
            // capture row and col by value because the loop variables are gone when a script uses
            // them.
            const std::string name = "m" + std::to_string(row) + std::to_string(col);
            c.Property(
                name.c_str(), [row, col](Matrix4x4& m) { return m.m[col][row]; },
                [row, col](Matrix4x4& m, float v) { m.m[col][row] = v; });
        }
    // These matrices are snapshots: one that a script keeps does not follow the transform when it
    // moves, and writing to it does not move the transform.
    binding::Class<Transform>(env, "Engine.Transform")
        .Property("localToWorldMatrix", [make](Transform& t) { return make(t.localToWorldMatrix()); })
        .Property("worldToLocalMatrix", [make](Transform& t) { return make(t.worldToLocalMatrix()); });
}

// Meshes a script makes: the arrays are read and written whole, as in the usual engine.
void RegisterMeshes(binding::LuaEnv& env) {
    using engine::BoneWeight;
    using engine::Matrix4x4;
    using engine::Mesh;
    using engine::Vector2;
    // Weights are handed over as objects, four index and weight pairs in each, and the mesh's
    // boneWeights property copies them both ways.
    binding::Class<BoneWeight>(env, "Engine.BoneWeight")
        .StaticMethod("New", [] { return std::make_shared<BoneWeight>(); })
        .CallableAsNew()
        .Field("boneIndex0", &BoneWeight::boneIndex0)
        .Field("boneIndex1", &BoneWeight::boneIndex1)
        .Field("boneIndex2", &BoneWeight::boneIndex2)
        .Field("boneIndex3", &BoneWeight::boneIndex3)
        .Field("weight0", &BoneWeight::weight0)
        .Field("weight1", &BoneWeight::weight1)
        .Field("weight2", &BoneWeight::weight2)
        .Field("weight3", &BoneWeight::weight3);
    using Weights = std::vector<std::shared_ptr<BoneWeight>>;
    using Matrices = std::vector<std::shared_ptr<Matrix4x4>>;
    // Triangles whose indices leave the vertices are refused, logged, as the usual engine does.
    auto setTriangles = [](Mesh& m, const std::vector<int>& t) {
        // Runs before anything is stored, so a refused list leaves the old triangles in place. It
        // also sets the order for scripts: vertices first, then triangles. On a mesh with no
        // vertices {0, 1, 2} is refused, and with three vertices it passes.
        for (int i : t)
            if (i < 0 || static_cast<std::size_t>(i) >= m.vertices.size()) {
                engine::Debug::LogError("Mesh '" + m.GetName() +
                                        "': failed setting triangles: some indices reference out-of-bounds vertices");
                return;
            }
        // Three indices make one triangle, so four are refused. An empty list passes both checks
        // and removes the triangles.
        if (t.size() % 3 != 0) {
            engine::Debug::LogError("Mesh '" + m.GetName() +
                                    "': failed setting triangles: not a multiple of 3 indices");
            return;
        }
        m.triangles = t;
    };
    // The array getters return copies, so changing one element of m.vertices in Lua has no effect
    // on the mesh until the array is assigned back. The triangles property and SetTriangles share
    // one checked setter, and the submesh argument is accepted but not used, as a mesh has a
    // single triangle list here.
    binding::Class<Mesh>(env, "Engine.Mesh")
        .StaticMethod("New",
                      [](std::optional<std::string> name) {
                          return OwnedByLua<Mesh>{std::make_shared<Mesh>(name.value_or("Mesh"))};
                      })
        .CallableAsNew()
        .Property("name", [](Mesh& m) { return m.GetName(); })
        .Property("vertexCount", [](Mesh& m) { return static_cast<int>(m.vertices.size()); })
        .Property(
            "vertices", [](Mesh& m) { return m.vertices; },
            [](Mesh& m, const std::vector<Vector3>& v) { m.vertices = v; })
        .Property(
            "uv", [](Mesh& m) { return m.uv; }, [](Mesh& m, const std::vector<Vector2>& v) { m.uv = v; })
        .Property(
            "colors", [](Mesh& m) { return m.colors; }, [](Mesh& m, const std::vector<Color>& v) { m.colors = v; })
        .Property(
            "triangles", [](Mesh& m) { return m.triangles; }, setTriangles)
        .Property(
            "boneWeights",
            [](Mesh& m) {
                // Copies each weight into a new object, so edits to them reach the mesh only when
                // the list is assigned.
                Weights out;
                for (const BoneWeight& w : m.boneWeights) out.push_back(std::make_shared<BoneWeight>(w));
                return out;
            },
            [](Mesh& m, const Weights& v) {
                // A nil entry becomes a default weight and is not skipped as in the gradient key
                // lists: a weight belongs to the vertex at the same index, and leaving one out
                // would shift those after it.
                m.boneWeights.clear();
                for (const auto& w : v) m.boneWeights.push_back(w ? *w : BoneWeight());
            })
        .Property(
            "bindposes",
            [](Mesh& m) {
                Matrices out;
                for (const Matrix4x4& b : m.bindposes) out.push_back(std::make_shared<Matrix4x4>(b));
                return out;
            },
            [](Mesh& m, const Matrices& v) {
                // Nil becomes a default matrix for the same reason: a bind pose is matched to its
                // bone by position.
                m.bindposes.clear();
                for (const auto& b : v) m.bindposes.push_back(b ? *b : Matrix4x4());
            })
        .Method("SetVertices", [](Mesh& m, const std::vector<Vector3>& v) { m.vertices = v; })
        .Method("SetUVs",
                [](Mesh& m, int channel, const std::vector<Vector2>& v) {
                    // The mesh keeps one set of texture coordinates, so data for a channel other
                    // than 0 is ignored without an error.
                    if (channel == 0) m.uv = v;
                })
        .Method("SetColors", [](Mesh& m, const std::vector<Color>& v) { m.colors = v; })
        .Method("SetTriangles",
                [setTriangles](Mesh& m, const std::vector<int>& t, std::optional<int> submesh) { setTriangles(m, t); })
        .Method("GetTriangles", [](Mesh& m, std::optional<int> submesh) { return m.triangles; })
        .Method("Clear",
                [](Mesh& m) {
                    // Empties the six arrays together, since triangles and weights refer to
                    // vertices by index and would be meaningless without them. The mesh keeps its
                    // name and can be filled again, vertices first.
                    m.vertices.clear();
                    m.uv.clear();
                    m.colors.clear();
                    m.triangles.clear();
                    m.boneWeights.clear();
                    m.bindposes.clear();
                })
        // Bounds and normals are not kept by the shell's meshes: these do nothing.
        .Method("RecalculateBounds", [](Mesh&) {})
        .Method("RecalculateNormals", [](Mesh&) {})
        // The mesh as the JSON of mesh assets (docs/formats.md, "Meshes"), and back.
        .Method("ToJson", [](Mesh& m) { return engine::MeshFormat::Write(m); })
        .StaticMethod("FromJson", [](const std::string& json, std::optional<std::string> name) {
            // Parse reports failure with a null mesh and puts the reason in error, which the
            // exception then carries on to the script.
            std::string error;
            auto mesh = engine::MeshFormat::Parse(name.value_or("Mesh"), json, error);
            if (!mesh) throw std::runtime_error("Mesh.FromJson: " + error);
            return OwnedByLua<Mesh>{mesh};
        });
    // Lua passes a plain pointer, but the components hold a shared one. shared_from_this joins the
    // ownership the mesh already has; a new shared_ptr made from the raw pointer would count
    // separately and delete the mesh twice. Nil gives null, which takes the mesh off the
    // component. The cast is needed because the shared pointer comes back as a base type.
    auto shared = [](Mesh* m) { return m ? std::static_pointer_cast<Mesh>(m->shared_from_this()) : nullptr; };
    // mesh and sharedMesh are the same member here, and reading mesh makes no private copy:
    // editing it changes what other components holding that mesh use.
    binding::Class<engine::MeshFilter>(env, "Engine.MeshFilter")
        .Property(
            "sharedMesh", [](engine::MeshFilter& f) { return f.sharedMesh.get(); },
            [shared](engine::MeshFilter& f, Mesh* m) { f.sharedMesh = shared(m); })
        .Property(
            "mesh", [](engine::MeshFilter& f) { return f.sharedMesh.get(); },
            [shared](engine::MeshFilter& f, Mesh* m) { f.sharedMesh = shared(m); });
    // Bound here because the setter needs the shared helper above; the rest of this class, its
    // base included, is bound in RegisterSkinning.
    binding::Class<engine::SkinnedMeshRenderer>(env, "Engine.SkinnedMeshRenderer")
        .Property(
            "sharedMesh", [](engine::SkinnedMeshRenderer& s) { return s.sharedMesh.get(); },
            [shared](engine::SkinnedMeshRenderer& s, Mesh* m) { s.sharedMesh = shared(m); });
}

// Adds the skeleton side of the skinned renderer. Bones are kept as handles in list order, and a
// vertex's bone indices refer to places in that list, so both accessors keep positions intact.
void RegisterSkinning(binding::LuaEnv& env) {
    using S = engine::SkinnedMeshRenderer;
    using engine::Transform;
    binding::Class<S>(env, "Engine.SkinnedMeshRenderer")
        .Base<engine::Component>()
        .Property(
            "bones",
            [](S& s) {
                // A bone whose handle no longer resolves stays in the list as null, so the bones
                // after it keep their indices.
                std::vector<Transform*> out;
                for (const auto& b : s.bones) out.push_back(b.Get());
                return out;
            },
            [](S& s, const std::vector<Transform*>& bones) {
                // Replaces the whole list. Nil bones that reach this point are stored as empty
                // handles and not skipped, again to hold the indices steady.
                s.bones.clear();
                for (Transform* b : bones) s.bones.emplace_back(b);
            })
        .Property(
            "rootBone", [](S& s) { return s.rootBone.Get(); },
            [](S& s, Transform* t) { s.rootBone = engine::Ref<Transform>(t); })
        .Property("vertexCount",
                  [](S& s) { return s.sharedMesh ? static_cast<int>(s.sharedMesh->vertices.size()) : 0; });
}

// Binds images made by scripts, which usually pass through three steps: paint a texture, cut a
// sprite from it, and give the sprite to an image. At the last two steps the raw pointer from Lua
// is turned back into a shared one.
void RegisterImages(binding::LuaEnv& env) {
    using engine::Texture2D;
    binding::Class<Texture2D>(env, "Engine.Texture2D")
        .StaticMethod("New", [](int w, int h) { return OwnedByLua<Texture2D>{std::make_shared<Texture2D>(w, h)}; })
        .CallableAsNew()
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Method("GetPixel",
                [](Texture2D& t, int x, int y) {
                    // Pixels are stored as bytes and shown to scripts as 0 to 1, so 128 reads as
                    // about 0.502.
                    const engine::Color32 c = t.GetPixel(x, y);
                    return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
                })
        .Method("SetPixel",
                [](Texture2D& t, int x, int y, const Color& c) {
                    auto byte = [](float v) {
                        // Clamps first, because converting a float outside the byte range is
                        // undefined, then adds a half to round to the nearest: 0.5 gives 127.5 +
                        // 0.5 = 128, and 1 gives 255.5, cut to 255. A colour read with GetPixel
                        // and written back keeps its bytes.
                        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                    };
                    t.SetPixel(x, y, engine::Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a)));
                })
        .Method("Apply", &Texture2D::Apply)
        // PNG bytes (a Lua string); false when they are no PNG image.
        .Method("LoadImage", [](Texture2D& t, const std::vector<std::uint8_t>& png) { return t.LoadImage(png); })
        .Method("EncodeToPNG", [](Texture2D& t) { return t.EncodeToPNG(); });
    using engine::Sprite;
    // The sprite returns its texture as const, and the cast lets scripts have it as an ordinary
    // texture. It is the sprite's own texture and not a copy, so painting on it affects whatever
    // else uses it.
    binding::Class<Sprite>(env, "Engine.Sprite")
        .StaticMethod(
            "Create",
            [](Texture2D* t, const engine::Rect& rect, std::optional<engine::Vector2> pivot) {
                // Shares the ownership the texture already has, so Create gets a proper owner and
                // not a bare pointer; a nil texture is passed on as null.
                auto texture = t ? std::static_pointer_cast<Texture2D>(t->shared_from_this()) : nullptr;
                // Without a pivot the sprite is centred on (0.5, 0.5).
                return OwnedByLua<Sprite>{Sprite::Create(texture, rect, pivot.value_or(engine::Vector2(0.5f, 0.5f)))};
            })
        .Property("texture", [](Sprite& s) { return const_cast<Texture2D*>(s.texture()); })
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot);
    binding::Class<engine::Image>(env, "Engine.UI.Image")
        .Property(
            "sprite", [](engine::Image& i) { return i.sprite(); },
            [](engine::Image& i, Sprite* s) {
                // Hands over a shared pointer so the image joins the sprite's owners; nil passes
                // null to SetSprite.
                i.SetSprite(s ? std::static_pointer_cast<Sprite>(s->shared_from_this()) : nullptr);
            });
    binding::Class<engine::TextAsset>(env, "Engine.TextAsset")
        .StaticMethod("New", [](const std::string& text, std::optional<std::string> name) {
            // The script gives the text first and may leave out the name, while the constructor
            // wants the name first. Both are strings, so swapping them by mistake would still
            // compile.
            return OwnedByLua<engine::TextAsset>{std::make_shared<engine::TextAsset>(name.value_or("TextAsset"), text)};
        });
}

void RegisterShaders(binding::LuaEnv& env) {
    using engine::Shader;
    // Find gives a shared pointer, but Lua is passed the raw one and the temporary ends with the
    // call. The shader must therefore have another owner that keeps it alive while scripts use it.
    binding::Class<Shader>(env, "Engine.Shader")
        .StaticMethod("Find", [](const std::string& name) { return Shader::Find(name).get(); })
        .Property("name", [](Shader& s) { return s.GetName(); });
    binding::Class<engine::Material>(env, "Engine.Material")
        .Property(
            "shader", [](engine::Material& m) { return m.shader.get(); },
            [](engine::Material& m, Shader* s) {
                // The material takes a share in the shader's existing ownership, and assigning nil
                // clears it.
                m.shader = s ? std::static_pointer_cast<Shader>(s->shared_from_this()) : nullptr;
            });
}

}  // namespace

// Runs the parts in turn on one environment. Some Lua classes are built up in more than one part:
// the particle system in RegisterParticles and RegisterModules, the skinned renderer in
// RegisterMeshes and RegisterSkinning. Whoever moves or removes a part should check which
// properties of such a class go with it.
void RegisterEffectsClasses(binding::LuaEnv& env) {
    RegisterShaders(env);
    RegisterGradients(env);
    RegisterCurves(env);
    RegisterParticles(env);
    RegisterModules(env);
    RegisterLines(env);
    RegisterMatrices(env);
    RegisterMeshes(env);
    RegisterSkinning(env);
    RegisterImages(env);
}
