// Effects and script-made images for Lua: particle systems and line renderers (components added
// from templates or by scripts), textures a script makes and paints (Engine.Texture2D), sprites
// cut from them (Engine.Sprite.Create) and text assets made from text (Engine.TextAsset.New).
#include <memory>
#include <optional>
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
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "lua/OwnedByLua.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::Color;
using engine::MinMaxCurve;
using engine::ParticleSystem;
using engine::Vector3;

// A MinMaxCurve property read as its constant (the larger of two), written as a constant.
auto ConstantOf(MinMaxCurve ParticleSystem::*member) {
    return std::make_pair([member](ParticleSystem& p) { return (p.*member).constantMax; },
                          [member](ParticleSystem& p, float v) { p.*member = MinMaxCurve(v); });
}

void RegisterParticles(binding::LuaEnv& env) {
    using P = ParticleSystem;
    auto [getLifetime, setLifetime] = ConstantOf(&P::startLifetime);
    auto [getSpeed, setSpeed] = ConstantOf(&P::startSpeed);
    auto [getSize, setSize] = ConstantOf(&P::startSize);
    auto [getRotation, setRotation] = ConstantOf(&P::startRotation);
    auto [getDelay, setDelay] = ConstantOf(&P::startDelay);
    auto [getRate, setRate] = ConstantOf(&P::rateOverTime);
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
                    p.bursts.push_back({time, count, cycles.value_or(1), interval.value_or(0.01f)});
                })
        .Method("ClearBursts", [](P& p) { p.bursts.clear(); });
    binding::Enum<engine::ParticleSystemSimulationSpace>(env, "Engine.ParticleSystemSimulationSpace",
                                                         {{"Local", 0}, {"World", 1}});
}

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

void RegisterSkinning(binding::LuaEnv& env) {
    using S = engine::SkinnedMeshRenderer;
    using engine::Transform;
    binding::Class<S>(env, "Engine.SkinnedMeshRenderer")
        .Base<engine::Component>()
        .Property(
            "bones",
            [](S& s) {
                std::vector<Transform*> out;
                for (const auto& b : s.bones) out.push_back(b.Get());
                return out;
            },
            [](S& s, const std::vector<Transform*>& bones) {
                s.bones.clear();
                for (Transform* b : bones) s.bones.emplace_back(b);
            })
        .Property(
            "rootBone", [](S& s) { return s.rootBone.Get(); },
            [](S& s, Transform* t) { s.rootBone = engine::Ref<Transform>(t); })
        .Property("vertexCount",
                  [](S& s) { return s.sharedMesh ? static_cast<int>(s.sharedMesh->vertices.size()) : 0; });
}

void RegisterImages(binding::LuaEnv& env) {
    using engine::Texture2D;
    binding::Class<Texture2D>(env, "Engine.Texture2D")
        .StaticMethod("New", [](int w, int h) { return OwnedByLua<Texture2D>{std::make_shared<Texture2D>(w, h)}; })
        .CallableAsNew()
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Method("GetPixel",
                [](Texture2D& t, int x, int y) {
                    const engine::Color32 c = t.GetPixel(x, y);
                    return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
                })
        .Method("SetPixel",
                [](Texture2D& t, int x, int y, const Color& c) {
                    auto byte = [](float v) {
                        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                    };
                    t.SetPixel(x, y, engine::Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a)));
                })
        .Method("Apply", &Texture2D::Apply)
        // PNG bytes (a Lua string); false when they are no PNG image.
        .Method("LoadImage", [](Texture2D& t, const std::vector<std::uint8_t>& png) { return t.LoadImage(png); })
        .Method("EncodeToPNG", [](Texture2D& t) { return t.EncodeToPNG(); });
    using engine::Sprite;
    binding::Class<Sprite>(env, "Engine.Sprite")
        .StaticMethod(
            "Create",
            [](Texture2D* t, const engine::Rect& rect, std::optional<engine::Vector2> pivot) {
                auto texture = t ? std::static_pointer_cast<Texture2D>(t->shared_from_this()) : nullptr;
                return OwnedByLua<Sprite>{Sprite::Create(texture, rect, pivot.value_or(engine::Vector2(0.5f, 0.5f)))};
            })
        .Property("texture", [](Sprite& s) { return const_cast<Texture2D*>(s.texture()); })
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot);
    binding::Class<engine::Image>(env, "Engine.UI.Image")
        .Property(
            "sprite", [](engine::Image& i) { return i.sprite(); },
            [](engine::Image& i, Sprite* s) {
                i.SetSprite(s ? std::static_pointer_cast<Sprite>(s->shared_from_this()) : nullptr);
            });
    binding::Class<engine::TextAsset>(env, "Engine.TextAsset")
        .StaticMethod("New", [](const std::string& text, std::optional<std::string> name) {
            return OwnedByLua<engine::TextAsset>{std::make_shared<engine::TextAsset>(name.value_or("TextAsset"), text)};
        });
}

void RegisterShaders(binding::LuaEnv& env) {
    using engine::Shader;
    binding::Class<Shader>(env, "Engine.Shader")
        .StaticMethod("Find", [](const std::string& name) { return Shader::Find(name).get(); })
        .Property("name", [](Shader& s) { return s.GetName(); });
    binding::Class<engine::Material>(env, "Engine.Material")
        .Property(
            "shader", [](engine::Material& m) { return m.shader.get(); },
            [](engine::Material& m, Shader* s) {
                m.shader = s ? std::static_pointer_cast<Shader>(s->shared_from_this()) : nullptr;
            });
}

}  // namespace

void RegisterEffectsClasses(binding::LuaEnv& env) {
    RegisterShaders(env);
    RegisterParticles(env);
    RegisterLines(env);
    RegisterSkinning(env);
    RegisterImages(env);
}
