#pragma once
// engine::ParticleSystem: emits, moves and draws particles (a renderer: quads in the object's XY
// plane, facing a camera that looks along z, textured by its first material). The modules follow
// the usual engine's: main settings (duration, looping, prewarm, start delay, start lifetime,
// speed, size, rotation and colour as constants, ranges or curves over the system's time,
// gravity, simulation space, max particles), emission (a rate over time and bursts), a shape
// (point, circle, cone, box, edge, sphere, with an arc and a radius thickness; particles leave
// along the object's +y, or outwards for circles and spheres), and colour, size, velocity and rotation over each
// particle's lifetime, and a texture-sheet animation. With useAutoRandomSeed false, randomSeed makes every run the
// same, frame for frame.
//
// The system advances in its Update, by the frame's scaled delta time: first the particles alive
// age and move, and those past their lifetime go; then new ones are emitted at age 0. Play starts
// (after the start delay), Stop stops emitting (the particles alive live on) or, with
// clear, removes them too; Pause freezes it; Clear removes the particles; Emit(n) emits at once.
// With playOnAwake it plays when it starts. Template fields: docs/formats.md, "Particle systems
// and line renderers in templates".
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/effects/Gradient.h"
#include "engine/effects/MinMaxCurve.h"
#include "engine/effects/MinMaxGradient.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Cone = 4, Box = 5, Circle = 10, Edge = 12, Point = 100 };

struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycleCount = 1;  // 0: every interval for as long as the system emits
    float repeatInterval = 0.01f;
};

class ParticleSystem : public Renderer {
    ENGINE_TYPE(ParticleSystem, Renderer)
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        float rotation = 0;  // degrees about z
        Color startColor;
        float random = 0;  // the particle's own draw for ranges over its lifetime
    };

    // ---- main ----
    float duration = 5;
    bool looping = true;
    bool prewarm = false;
    MinMaxCurve startDelay{0.0f};
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxCurve startSize{1.0f};
    MinMaxCurve startRotation{0.0f};  // degrees
    Color startColor = Color::white();
    Color startColorMax = Color::white();  // a random colour between the two when they differ
    float gravityModifier = 0;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    bool playOnAwake = true;
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;

    // ---- emission ----
    MinMaxCurve rateOverTime{10.0f};
    std::vector<ParticleBurst> bursts;

    // ---- shape ----
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;  // degrees, cones
    // The part of the circle (circles, cones; degrees from +x) particles leave from, and the
    // part of the radius that emits, from the rim inwards (circles, cones and spheres; 0: the
    // rim or surface only, 1: the whole disc or volume).
    float shapeArc = 360;
    float shapeRadiusThickness = 1;
    Vector3 shapeScale = Vector3::one();

    // ---- over lifetime (each only when enabled) ----
    bool colorOverLifetimeEnabled = false;
    MinMaxGradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    MinMaxCurve sizeOverLifetime{1.0f};
    bool velocityOverLifetimeEnabled = false;
    Vector3 velocityOverLifetime{};
    bool rotationOverLifetimeEnabled = false;
    MinMaxCurve rotationOverLifetime{0.0f};  // degrees per second
    bool textureSheetEnabled = false;
    int numTilesX = 1, numTilesY = 1;
    float cycleCount = 1;

    // ---- controls and state ----
    void Play();
    void Stop(bool clear = false);
    void Pause();
    void Clear();
    void Emit(int count);
    // Advances by `seconds` now (from the start when restart).
    void Simulate(float seconds, bool restart = false);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    const Mesh* RenderMesh() const override;

    void Start() override;
    void Update() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Step(float dt);
    void Age(float dt);
    void EmitOverTime(float from, float to, float dt);
    void EmitOne();
    void PlaceByShape(Vector3& position, Vector3& direction);
    float Random01();
    void Reseed();
    void BuildMesh() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
    float emitCarry_ = 0;
    std::uint64_t rng_ = 1;
    mutable std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>("Particles");
    mutable bool meshDirty_ = true;
};

}  // namespace engine
