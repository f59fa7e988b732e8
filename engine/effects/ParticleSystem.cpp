/*
 * Simulates particles on the CPU and draws them as one mesh of quads. Update passes the frame time
 * to Step, which ages the living particles, advances the system clock and calls EmitOverTime; that
 * turns rate and bursts into Emit calls, and EmitOne fills in each new particle. Changes to the
 * particles set meshDirty_, and RenderMesh rebuilds the mesh only when that flag is set. Random
 * choices draw from the single state rng_, so with a fixed seed the order and number of draws are
 * part of the result. The rest of the code converts the settings to and from template values.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/anim/AnimationClipFormat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Time.h"

namespace engine {

namespace {

// Positive here; Age applies it downwards along y, scaled by gravityModifier.
constexpr float GRAVITY = 9.81f;
constexpr float DEG = std::numbers::pi_v<float> / 180;
// Step length for simulating ahead in Play and Simulate, where no frame time applies.
constexpr float PREWARM_STEP = 1.0f / 30;

Vector3 Normalised(Vector3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction, so up stands in for it.
    return len > 0 ? v * (1 / len) : Vector3(0, 1, 0);
}

Color Mix(Color a, Color b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

std::uint32_t AutoSeed() {
    // Atomic, so calls from several threads still get different seeds. The counter starts from a
    // constant, so the same order of calls gives the same seeds in each run.
    static std::atomic<std::uint32_t> counter{0x2545F491u};
    return counter.fetch_add(0x9E3779B9u);
}

}  // namespace

// ---- randomness: splitmix64, the same numbers on every machine --------------------------------

float ParticleSystem::Random01() {
    // The state only moves by a fixed step; the scrambling below works on the copy z.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// A fixed seed restarts the same sequence on each fresh Play.
void ParticleSystem::Reseed() { rng_ = useAutoRandomSeed ? AutoSeed() : randomSeed; }

// ---- controls ---------------------------------------------------------------------------------

void ParticleSystem::Play() {
    // Resuming keeps the clock, the seed and the particles; the fresh start below resets the clock
    // and the seed.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    // Must come before the start delay, which already draws from the new sequence.
    Reseed();
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitCarry_ = 0;
    delayLeft_ = std::max(0.0f, startDelay.Evaluate(0, Random01()));
    // Runs one whole duration at once so that a looping effect appears already under way. The last
    // step is cut short to end exactly there: a duration of 0.05 takes steps of about 0.033 and
    // 0.017. A start delay is used up within this time as well.
    if (prewarm && looping)
        for (float t = 0; t < duration; t += PREWARM_STEP) Step(std::min(PREWARM_STEP, duration - t));
}

void ParticleSystem::Stop(bool clear) {
    // Without clear the living particles stay, and Update goes on aging them until they expire.
    emitting_ = false;
    playing_ = false;
    paused_ = false;
    if (clear) Clear();
}

void ParticleSystem::Pause() {
    // Has no effect on a stopped system, whose remaining particles keep aging.
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
    meshDirty_ = true;
}

void ParticleSystem::Emit(int count) {
    // Works whether or not the system is playing; EmitOne applies the particle limit to each one.
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float seconds, bool restart) {
    if (restart) {
        // Stop also drops the paused state; otherwise Play would merely resume the old run.
        Stop(true);
        Play();
    }
    if (!playing_) Play();
    // Step does not look at paused_, so a paused system can be moved forward here. It ends paused,
    // showing the state reached.
    for (float t = 0; t < seconds; t += PREWARM_STEP) Step(std::min(PREWARM_STEP, seconds - t));
    paused_ = true;
}

// ---- simulation -------------------------------------------------------------------------------

void ParticleSystem::Update() {
    // A paused system enters neither branch, so its particles freeze in place.
    if (playing_ && !paused_) {
        Step(static_cast<float>(Time::deltaTime()));
    } else if (!playing_ && !particles_.empty() && !paused_) {
        Age(static_cast<float>(Time::deltaTime()));  // stopped: the particles alive live on
    }
}

void ParticleSystem::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(dt > 0)) return;
    // Comes before emission, so particles born in this step are not aged until the next one.
    Age(dt);
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // Time left over after the delay goes to emission: with 0.1 of delay left and a step of
        // 0.25, emission gets 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    if (!emitting_) return;
    const float from = time_;
    time_ += dt;
    if (time_ >= duration && duration > 0) {
        // Splits a step that crosses the end of the cycle. With duration 5, a step of 0.3 from 4.9
        // emits for the last 0.1, then wraps the clock to 0.2 and emits for that 0.2 of the new
        // cycle, where bursts are checked again from 0.
        EmitOverTime(from, duration, duration - from);
        if (!looping) {
            emitting_ = false;
            playing_ = false;  // the particles alive live on; Update keeps aging them
            time_ = duration;
            return;
        }
        time_ = std::fmod(time_, duration);
        EmitOverTime(0, time_, time_);
        return;
    }
    EmitOverTime(from, time_, dt);
}

void ParticleSystem::Age(float dt) {
    const Vector3 gravity(0, -GRAVITY * gravityModifier, 0);
    for (Particle& p : particles_) {
        p.age += dt;
        // Gravity builds up in the stored velocity, and position uses the updated value: with
        // modifier 1, a step of 0.1 from rest gives -0.981 on y and a move of -0.0981.
        p.velocity = p.velocity + gravity * dt;
        Vector3 v = p.velocity;
        // Added to a local copy, so this velocity stays constant and does not grow from step to
        // step.
        if (velocityOverLifetimeEnabled) v = v + velocityOverLifetime;
        p.position = p.position + v * dt;
        // The curve gives degrees per second. p.random is fixed at birth, so a particle keeps its
        // place between two curves.
        if (rotationOverLifetimeEnabled) p.rotation += rotationOverLifetime.Evaluate(p.age / p.lifetime, p.random) * dt;
    }
    // Keeps the order of the survivors, so quads stay in order of emission.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    meshDirty_ = true;
}

void ParticleSystem::EmitOverTime(float from, float to, float dt) {
    const float t = duration > 0 ? from / duration : 0;
    // Carries fractions over between steps, without which a low rate would emit nothing at high
    // frame rates. At rate 10 and steps of 0.016 each adds 0.16, so the seventh reaches 1.12,
    // emits one particle and keeps 0.12. Negative rates count as zero.
    emitCarry_ += std::max(0.0f, rateOverTime.Evaluate(t, Random01())) * dt;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    // Bursts whose time (or a repeat of it) lies in (from, to]; a burst at 0 fires at the start.
    for (const ParticleBurst& b : bursts) {
        // Zero or fewer cycles means repeating; the large number only bounds the loop, which
        // normally ends at the break.
        const int cycles = b.cycleCount > 0 ? b.cycleCount : 1 << 20;
        for (int k = 0; k < cycles; ++k) {
            // The floor keeps repeats moving forward in time, which the break below relies on.
            const float at = b.time + float(k) * std::max(b.repeatInterval, 0.0001f);
            if (at > to || at >= duration) break;
            // Leaving out the start of the interval stops a repeat on the border of two steps from
            // firing in both. A burst at 1 repeating every 0.5 fires for 1.5 and 2 in a step from
            // 1.4 to 2.1.
            if (at > from || (at == 0 && from == 0)) Emit(b.count);
        }
    }
}

void ParticleSystem::PlaceByShape(Vector3& position, Vector3& direction) {
    const float arc = std::clamp(shapeArc, 0.0f, 360.0f) / 360;
    // Drawn for each shape, even those that ignore it, so it is always the first draw of a new
    // particle. An arc of 90 limits it to a quarter turn.
    const float angle = Random01() * 2 * std::numbers::pi_v<float> * arc;
    // The inner edge of the emitting ring, as a fraction of the radius.
    const float inner = 1 - std::clamp(shapeRadiusThickness, 0.0f, 1.0f);
    // A draw spread evenly over the area (power 2) or volume (power 3) between inner and 1.
    auto ring = [this, inner](float power) {
        // Thickness 1 makes inner 0 and fills the whole shape; thickness 0 makes inner 1 and
        // leaves only the rim. With inner 0.5 and power 2, a draw of 0.5 gives 0.625, and the
        // caller's root turns that into a radius fraction of about 0.79.
        const float from = std::pow(inner, power);
        return from + (1 - from) * Random01();
    };
    switch (shapeType) {
        case ParticleSystemShapeType::Point:
            position = {};
            direction = {0, 1, 0};
            return;
        case ParticleSystemShapeType::Circle: {
            // Area grows with the square of the radius; without the root, particles would crowd
            // towards the centre.
            const float r = shapeRadius * std::sqrt(ring(2));
            direction = {std::cos(angle), std::sin(angle), 0};
            position = direction * r;
            return;
        }
        case ParticleSystemShapeType::Sphere: {
            // An even draw of z spreads points evenly over a sphere's surface, where an even draw
            // of the polar angle would crowd the poles. The max guards the root against rounding
            // below zero.
            const float z = Random01() * 2 - 1, s = std::sqrt(std::max(0.0f, 1 - z * z));
            direction = {s * std::cos(angle), s * std::sin(angle), z};
            position = direction * (shapeRadius * std::cbrt(ring(3)));
            return;
        }
        case ParticleSystemShapeType::Cone: {
            // The base is a disc in the xz plane; the edge of the cone leans out by the angle.
            const float u = std::sqrt(ring(2));
            // Its length is u, so both the offset and the lean grow from the centre to the rim.
            const Vector3 out(std::cos(angle) * u, 0, std::sin(angle) * u);
            position = out * shapeRadius;
            const float lean = std::sin(shapeAngle * DEG);
            // A particle at the centre goes straight up and one at the rim leans by the full
            // angle: for 30 degrees at angle 0, the direction is (0.5, 0.866, 0). In between, the
            // vector is shorter than 1 and needs normalising.
            direction = Normalised({out.x * lean, std::cos(shapeAngle * DEG), out.z * lean});
            return;
        }
        case ParticleSystemShapeType::Box:
            // Braces evaluate their items left to right, so the three draws go to x, y and z in a
            // fixed order. Subtracting 0.5 centres the box on the origin.
            position = {(Random01() - 0.5f) * shapeScale.x, (Random01() - 0.5f) * shapeScale.y,
                        (Random01() - 0.5f) * shapeScale.z};
            direction = {0, 1, 0};
            return;
        case ParticleSystemShapeType::Edge:
            // A line along x from -shapeRadius to shapeRadius.
            position = {(Random01() * 2 - 1) * shapeRadius, 0, 0};
            direction = {0, 1, 0};
            return;
    }
}

void ParticleSystem::EmitOne() {
    // Particles over the limit are dropped, not queued: EmitOverTime has already taken them off
    // its carry. A negative limit counts as zero.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    const float t = duration > 0 ? time_ / duration : 0;
    Particle p;
    Vector3 direction;
    PlaceByShape(p.position, direction);
    // The random number is drawn whatever the curve's mode, so switching a field from a constant
    // to a range does not shift the later draws.
    p.velocity = direction * startSpeed.Evaluate(t, Random01());
    // The floor keeps age divided by lifetime finite.
    p.lifetime = std::max(0.0001f, startLifetime.Evaluate(t, Random01()));
    p.startSize = startSize.Evaluate(t, Random01());
    p.rotation = startRotation.Evaluate(t, Random01());
    // Draws only when the two colours differ, so giving a second colour does shift the draws that
    // follow.
    p.startColor = startColor == startColorMax ? startColor : Mix(startColor, startColorMax, Random01());
    // Kept for life and passed to the over-lifetime curves and gradients.
    p.random = Random01();
    if (simulationSpace == ParticleSystemSimulationSpace::World)
        if (Transform* tr = transform()) {
            // Converted once at birth, so in World space living particles do not follow the object
            // when it moves. In Local space positions stay relative to it.
            p.position = tr->TransformPoint(p.position);
            p.velocity = tr->TransformDirection(p.velocity);
        }
    particles_.push_back(p);
    meshDirty_ = true;
}

// ---- drawing ----------------------------------------------------------------------------------

const Mesh* ParticleSystem::RenderMesh() const {
    // No particles means nothing to draw, whatever the mesh still holds.
    if (particles_.empty()) return nullptr;
    if (meshDirty_) BuildMesh();
    return mesh_.get();
}

void ParticleSystem::BuildMesh() const {
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.triangles.clear();
    const Transform* tr = transform();
    // The vertices are in the object's space in both modes, so world positions are converted back
    // below. Without a transform they are used as they are.
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World && tr;
    const Matrix4x4 toLocal = world ? tr->worldToLocalMatrix() : Matrix4x4();
    // At least 1, so the modulo below cannot divide by zero.
    const int tiles = std::max(1, numTilesX) * std::max(1, numTilesY);
    for (const Particle& p : particles_) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        float size = p.startSize;
        if (sizeOverLifetimeEnabled) size *= sizeOverLifetime.Evaluate(life, p.random);
        Color c = p.startColor;
        if (colorOverLifetimeEnabled) {
            const Color k = colorOverLifetime.Evaluate(life, p.random);
            // Multiplies the start colour, so white leaves it unchanged and a falling alpha fades
            // the particle out.
            c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
        }
        // The texture-sheet frame: tiles left to right, top row first.
        float u0 = 0, v0 = 0, du = 1, dv = 1;
        if (textureSheetEnabled) {
            // The modulo restarts the sheet when cycleCount is above 1. With 4 by 2 tiles, one
            // cycle and life 0.7, 5.6 rounds down to frame 5: column 1, row 1, so u0 is 0.25 and
            // v0 is 0.
            const int frame = static_cast<int>(std::floor(life * float(tiles) * cycleCount)) % tiles;
            du = 1.0f / float(std::max(1, numTilesX));
            dv = 1.0f / float(std::max(1, numTilesY));
            u0 = float(frame % std::max(1, numTilesX)) * du;
            // v grows upwards while rows count down from the top, hence the subtraction from 1.
            v0 = 1 - float(frame / std::max(1, numTilesX) + 1) * dv;
        }
        const Vector3 centre = world ? toLocal.MultiplyPoint3x4(p.position) : p.position;
        // Quads lie in the XY plane and turn about z; positive degrees turn them anticlockwise as
        // seen with x right and y up.
        const float h = size / 2, cs = std::cos(p.rotation * DEG), sn = std::sin(p.rotation * DEG);
        const int base = static_cast<int>(m.vertices.size());
        const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        const Vector2 uvs[4] = {{u0, v0}, {u0 + du, v0}, {u0 + du, v0 + dv}, {u0, v0 + dv}};
        for (int k = 0; k < 4; ++k) {
            const float x = corners[k][0], y = corners[k][1];
            m.vertices.push_back({centre.x + x * cs - y * sn, centre.y + x * sn + y * cs, centre.z});
            m.uv.push_back(uvs[k]);
            m.colors.push_back(c);
        }
        // Two triangles share the diagonal between corners 0 and 2; base moves the indices to this
        // particle's four vertices.
        for (int k : {0, 1, 2, 0, 2, 3}) m.triangles.push_back(base + k);
    }
    meshDirty_ = false;
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

// ---- template fields --------------------------------------------------------------------------

namespace {

// A curve of a template: {"keys": [...], ...} as in animation clips.
bool ReadAnimationCurve(const Value& v, AnimationCurve& curve, const char* field) {
    std::string error;
    // A value that is not a map skips the parser and leaves error empty, which picks the "not a
    // curve" message.
    if (v.IsMap() && AnimationClipFormat::ParseCurve(v, curve, error)) return true;
    Debug::LogError(std::string("ParticleSystem: '") + field + "': " + (error.empty() ? "not a curve" : error));
    return false;
}

// A number; [min, max] for a random value between two constants; {"curve": {...}} for a curve
// over the normalised time, {"min": {...}, "max": {...}} for a random value between two curves,
// either with a "multiplier" (1). Anything else keeps the fallback, logged.
MinMaxCurve ReadCurve(const Value& v, const MinMaxCurve& fallback, const char* field) {
    // A null value keeps the fallback without a log entry, unlike a malformed one.
    if (v.IsNull()) return fallback;
    if (v.IsNumber()) return MinMaxCurve(static_cast<float>(v.AsFloat()));
    if (v.IsArray() && v.Size() == 2 && v.At(0).IsNumber() && v.At(1).IsNumber())
        return MinMaxCurve(static_cast<float>(v.At(0).AsFloat()), static_cast<float>(v.At(1).AsFloat()));
    if (v.IsMap()) {
        const float multiplier = static_cast<float>(v.GetFloat("multiplier", 1));
        MinMaxCurve c;
        // An infinite or NaN multiplier would spread into each value the curve yields.
        c.curveMultiplier = std::isfinite(multiplier) ? multiplier : 1;
        if (const Value* one = v.Find("curve")) {
            c.mode = ParticleSystemCurveMode::Curve;
            // On failure c is thrown away, so a partly read curve does not reach the system.
            if (ReadAnimationCurve(*one, c.curveMax, field)) return c;
            return fallback;
        }
        const Value* min = v.Find("min");
        const Value* max = v.Find("max");
        // With only one of the two present, control falls through to the error below.
        if (min && max) {
            c.mode = ParticleSystemCurveMode::TwoCurves;
            if (ReadAnimationCurve(*min, c.curveMin, field) && ReadAnimationCurve(*max, c.curveMax, field)) return c;
            return fallback;
        }
    }
    Debug::LogError(std::string("ParticleSystem: '") + field + "' is not a number, a range or a curve");
    return fallback;
}

// Writes the forms ReadCurve accepts: a bare number, a pair, or a map with the multiplier.
Value WriteCurve(const MinMaxCurve& c) {
    switch (c.mode) {
        case ParticleSystemCurveMode::TwoConstants: {
            Value a = Value::MakeArray();
            a.Push(c.constantMin);
            a.Push(c.constantMax);
            return a;
        }
        case ParticleSystemCurveMode::Curve: {
            Value m = Value::MakeMap();
            m.Set("curve", AnimationClipFormat::CurveToValue(c.curveMax));
            m.Set("multiplier", c.curveMultiplier);
            return m;
        }
        case ParticleSystemCurveMode::TwoCurves: {
            Value m = Value::MakeMap();
            m.Set("min", AnimationClipFormat::CurveToValue(c.curveMin));
            m.Set("max", AnimationClipFormat::CurveToValue(c.curveMax));
            m.Set("multiplier", c.curveMultiplier);
            return m;
        }
        case ParticleSystemCurveMode::Constant: break;
    }
    return Value(c.constantMax);
}

constexpr std::size_t MAX_GRADIENT_KEYS = 64;

// A gradient: [{"time": 0, "color": [r, g, b, a]}, ...], or {"colorKeys": [{"time", "color"}],
// "alphaKeys": [{"time", "alpha"}]}.
Gradient ReadGradient(const Value& v) {
    auto colours = [](const Value& keys) {
        std::vector<GradientKey> out;
        // A value that is not a list gives no keys, and entries past the limit are ignored.
        for (std::size_t i = 0; keys.IsArray() && i < keys.Size() && i < MAX_GRADIENT_KEYS; ++i)
            out.push_back({static_cast<float>(keys.At(i).GetFloat("time", 0)), keys.At(i).Get("color").AsColor()});
        return out;
    };
    // Stays without keys for a value that is neither list nor map, and such a gradient evaluates
    // to white.
    Gradient g;
    if (v.IsArray()) {
        g.SetKeys(colours(v));
    } else if (v.IsMap()) {
        std::vector<GradientAlphaKey> alphas;
        const Value& keys = v.Get("alphaKeys");
        for (std::size_t i = 0; keys.IsArray() && i < keys.Size() && i < MAX_GRADIENT_KEYS; ++i)
            alphas.push_back({static_cast<float>(keys.At(i).GetFloat("time", 0)),
                              static_cast<float>(keys.At(i).GetFloat("alpha", 1))});
        g.SetKeys(colours(v.Get("colorKeys")), std::move(alphas));
    }
    return g;
}

Value WriteGradient(const Gradient& g) {
    Value colours = Value::MakeArray();
    for (const GradientKey& k : g.keys()) {
        Value key = Value::MakeMap();
        key.Set("time", k.time);
        key.Set("color", k.color);
        colours.Push(std::move(key));
    }
    // Without alpha keys the short list form is enough, and ReadGradient reads it back the same
    // way.
    if (g.alphaKeys().empty()) return colours;
    Value alphas = Value::MakeArray();
    for (const GradientAlphaKey& k : g.alphaKeys()) {
        Value key = Value::MakeMap();
        key.Set("time", k.time);
        key.Set("alpha", k.alpha);
        alphas.Push(std::move(key));
    }
    Value m = Value::MakeMap();
    m.Set("colorKeys", std::move(colours));
    m.Set("alphaKeys", std::move(alphas));
    return m;
}

// Tells a colour [r, g, b] from a gradient's list of keys, whose items are maps and not numbers.
bool IsColour(const Value& v) { return v.IsArray() && v.Size() >= 3 && v.At(0).IsNumber(); }

// A gradient (as above: a gradient over each particle's lifetime), or {"color": [...]},
// {"min": colour, "max": colour}, {"gradient": g}, {"min": g, "max": g} or {"random": g} (a
// random point of the gradient per particle).
MinMaxGradient ReadMinMaxGradient(const Value& v) {
    // A bare list is taken as a gradient here; a single colour has to be wrapped in "color".
    if (v.IsArray()) return MinMaxGradient(ReadGradient(v));
    if (!v.IsMap()) return MinMaxGradient(Gradient());
    if (v.Has("colorKeys")) return MinMaxGradient(ReadGradient(v));
    if (const Value* c = v.Find("color")) return MinMaxGradient(c->AsColor());
    if (const Value* g = v.Find("gradient")) return MinMaxGradient(ReadGradient(*g));
    if (const Value* g = v.Find("random")) {
        MinMaxGradient r(ReadGradient(*g));
        r.mode = ParticleSystemGradientMode::RandomColor;
        return r;
    }
    const Value& min = v.Get("min");
    const Value& max = v.Get("max");
    // Both ends must look like colours; otherwise both are read as gradients.
    if (IsColour(min) && IsColour(max)) return MinMaxGradient(min.AsColor(), max.AsColor());
    return MinMaxGradient(ReadGradient(min), ReadGradient(max));
}

Value WriteMinMaxGradient(const MinMaxGradient& g) {
    Value m = Value::MakeMap();
    switch (g.mode) {
        // Wrapped in a map, because a bare colour list would be read back as gradient keys.
        case ParticleSystemGradientMode::Color: m.Set("color", g.colorMax); break;
        case ParticleSystemGradientMode::Gradient: return WriteGradient(g.gradientMax);
        case ParticleSystemGradientMode::TwoColors:
            m.Set("min", g.colorMin);
            m.Set("max", g.colorMax);
            break;
        case ParticleSystemGradientMode::TwoGradients:
            m.Set("min", WriteGradient(g.gradientMin));
            m.Set("max", WriteGradient(g.gradientMax));
            break;
        case ParticleSystemGradientMode::RandomColor: m.Set("random", WriteGradient(g.gradientMax)); break;
    }
    return m;
}

struct ShapeName {
    const char* name;
    ParticleSystemShapeType type;
};
// Used for both writing and reading, so a new shape needs one entry here to work in both
// directions.
constexpr ShapeName SHAPES[] = {
    {"Sphere", ParticleSystemShapeType::Sphere}, {"Cone", ParticleSystemShapeType::Cone},
    {"Box", ParticleSystemShapeType::Box},       {"Circle", ParticleSystemShapeType::Circle},
    {"Edge", ParticleSystemShapeType::Edge},     {"Point", ParticleSystemShapeType::Point}};

}  // namespace

void ParticleSystem::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    fields.Set("duration", duration);
    fields.Set("looping", looping);
    fields.Set("prewarm", prewarm);
    fields.Set("startDelay", WriteCurve(startDelay));
    fields.Set("startLifetime", WriteCurve(startLifetime));
    fields.Set("startSpeed", WriteCurve(startSpeed));
    fields.Set("startSize", WriteCurve(startSize));
    fields.Set("startRotation", WriteCurve(startRotation));
    fields.Set("startColor", startColor);
    // Left out when equal; Deserialize then takes startColor for both ends.
    if (!(startColorMax == startColor)) fields.Set("startColorMax", startColorMax);
    fields.Set("gravityModifier", gravityModifier);
    fields.Set("simulationSpace", simulationSpace == ParticleSystemSimulationSpace::World ? "World" : "Local");
    fields.Set("maxParticles", maxParticles);
    fields.Set("playOnAwake", playOnAwake);
    fields.Set("useAutoRandomSeed", useAutoRandomSeed);
    // Widened because a 32-bit unsigned seed can exceed the range of a signed 32-bit integer.
    fields.Set("randomSeed", static_cast<std::int64_t>(randomSeed));
    fields.Set("rateOverTime", WriteCurve(rateOverTime));
    Value list = Value::MakeArray();
    for (const ParticleBurst& b : bursts) {
        Value v = Value::MakeMap();
        v.Set("time", b.time);
        v.Set("count", b.count);
        v.Set("cycles", b.cycleCount);
        v.Set("interval", b.repeatInterval);
        list.Push(std::move(v));
    }
    fields.Set("bursts", std::move(list));
    Value shape = Value::MakeMap();
    for (const ShapeName& s : SHAPES)
        if (s.type == shapeType) shape.Set("type", s.name);
    shape.Set("radius", shapeRadius);
    shape.Set("angle", shapeAngle);
    shape.Set("arc", shapeArc);
    shape.Set("radiusThickness", shapeRadiusThickness);
    shape.Set("scale", shapeScale);
    fields.Set("shape", std::move(shape));
    // The over-lifetime parts and the texture sheet are written only when enabled, since on
    // reading their presence is what switches them on.
    if (colorOverLifetimeEnabled) fields.Set("colorOverLifetime", WriteMinMaxGradient(colorOverLifetime));
    if (sizeOverLifetimeEnabled) fields.Set("sizeOverLifetime", WriteCurve(sizeOverLifetime));
    if (velocityOverLifetimeEnabled) fields.Set("velocityOverLifetime", velocityOverLifetime);
    if (rotationOverLifetimeEnabled) fields.Set("rotationOverLifetime", WriteCurve(rotationOverLifetime));
    if (textureSheetEnabled) {
        Value sheet = Value::MakeArray();
        sheet.Push(numTilesX);
        sheet.Push(numTilesY);
        sheet.Push(cycleCount);
        fields.Set("textureSheet", std::move(sheet));
    }
}

void ParticleSystem::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    // Current values serve as defaults, so a template changes only the fields it names. The
    // minimum keeps the cycle length above zero for the divisions by duration.
    duration = std::max(0.05f, static_cast<float>(fields.GetFloat("duration", duration)));
    looping = fields.GetBool("looping", looping);
    prewarm = fields.GetBool("prewarm", prewarm);
    startDelay = ReadCurve(fields.Get("startDelay"), startDelay, "startDelay");
    startLifetime = ReadCurve(fields.Get("startLifetime"), startLifetime, "startLifetime");
    startSpeed = ReadCurve(fields.Get("startSpeed"), startSpeed, "startSpeed");
    startSize = ReadCurve(fields.Get("startSize"), startSize, "startSize");
    startRotation = ReadCurve(fields.Get("startRotation"), startRotation, "startRotation");
    startColor = fields.Get("startColor").AsColor(startColor);
    // When only startColor is given, the second colour follows it; otherwise an old second colour
    // would bring back random mixing. With neither given, both stay.
    startColorMax = fields.Get("startColorMax").AsColor(fields.Has("startColor") ? startColor : startColorMax);
    gravityModifier = static_cast<float>(fields.GetFloat("gravityModifier", gravityModifier));
    const std::string space = fields.GetString("simulationSpace", "");
    // An unknown name matches neither line and leaves the space unchanged.
    if (space == "World") simulationSpace = ParticleSystemSimulationSpace::World;
    if (space == "Local") simulationSpace = ParticleSystemSimulationSpace::Local;
    // At most 100 000 particles: a template cannot ask for unbounded memory.
    maxParticles = static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("maxParticles", maxParticles), 0, 100000));
    playOnAwake = fields.GetBool("playOnAwake", playOnAwake);
    useAutoRandomSeed = fields.GetBool("useAutoRandomSeed", useAutoRandomSeed);
    randomSeed = static_cast<std::uint32_t>(fields.GetInt("randomSeed", randomSeed));
    rateOverTime = ReadCurve(fields.Get("rateOverTime"), rateOverTime, "rateOverTime");
    if (const Value* list = fields.Find("bursts"); list && list->IsArray()) {
        // The template's list replaces the earlier bursts instead of adding to them, up to 64
        // entries.
        bursts.clear();
        for (std::size_t i = 0; i < list->Size() && i < 64; ++i) {
            const Value& b = list->At(i);
            bursts.push_back({static_cast<float>(b.GetFloat("time", 0)),
                              static_cast<int>(std::clamp<std::int64_t>(b.GetInt("count", 30), 0, 100000)),
                              static_cast<int>(std::clamp<std::int64_t>(b.GetInt("cycles", 1), 0, 100000)),
                              static_cast<float>(std::max(0.0001, b.GetFloat("interval", 0.01)))});
        }
    }
    if (const Value* shape = fields.Find("shape"); shape && shape->IsMap()) {
        const std::string type = shape->GetString("type", "");
        // An unknown type keeps the current shape, while the other shape fields are still read.
        for (const ShapeName& s : SHAPES)
            if (type == s.name) shapeType = s.type;
        shapeRadius = static_cast<float>(shape->GetFloat("radius", shapeRadius));
        shapeAngle = static_cast<float>(shape->GetFloat("angle", shapeAngle));
        shapeArc = std::clamp(static_cast<float>(shape->GetFloat("arc", shapeArc)), 0.0f, 360.0f);
        shapeRadiusThickness =
            std::clamp(static_cast<float>(shape->GetFloat("radiusThickness", shapeRadiusThickness)), 0.0f, 1.0f);
        shapeScale = shape->Get("scale").AsVector3(shapeScale);
    }
    if (const Value* c = fields.Find("colorOverLifetime"); c && (c->IsArray() || c->IsMap())) {
        colorOverLifetime = ReadMinMaxGradient(*c);
        // Set here and not cleared elsewhere in this method, so a template without the field
        // leaves the flag as it was.
        colorOverLifetimeEnabled = true;
    }
    if (fields.Has("sizeOverLifetime")) {
        sizeOverLifetime = ReadCurve(fields.Get("sizeOverLifetime"), sizeOverLifetime, "sizeOverLifetime");
        sizeOverLifetimeEnabled = true;
    }
    if (fields.Has("velocityOverLifetime")) {
        velocityOverLifetime = fields.Get("velocityOverLifetime").AsVector3();
        velocityOverLifetimeEnabled = true;
    }
    if (fields.Has("rotationOverLifetime")) {
        rotationOverLifetime =
            ReadCurve(fields.Get("rotationOverLifetime"), rotationOverLifetime, "rotationOverLifetime");
        rotationOverLifetimeEnabled = true;
    }
    if (const Value* sheet = fields.Find("textureSheet"); sheet && sheet->IsArray() && sheet->Size() >= 2) {
        // Columns, rows and an optional cycle count; a list with fewer than two items is ignored.
        // The lower bound of 1 keeps the tile size finite.
        numTilesX = static_cast<int>(std::clamp<std::int64_t>(sheet->At(0).AsInt(1), 1, 64));
        numTilesY = static_cast<int>(std::clamp<std::int64_t>(sheet->At(1).AsInt(1), 1, 64));
        cycleCount = static_cast<float>(sheet->Size() > 2 ? sheet->At(2).AsFloat(1) : 1);
        textureSheetEnabled = true;
    }
}

}  // namespace engine
