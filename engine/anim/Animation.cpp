/*
 * Plays animation clips on a game object and mixes their curves into scene properties. AdvanceAll
 * walks a shared list of enabled animations; for each one Advance moves the times and fades of its
 * states, samples the mix, stops the states that ended and then fires clip events. Play, CrossFade
 * and Blend only set flags, weights and fades, so the scene changes when Sample next runs. The
 * shared list holds raw pointers, which OnEnable adds and OnDisable and the destructor remove.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationClipFormat.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// Enabled animations, in the order they were enabled.
std::vector<Animation*>& Playing() {
    static std::vector<Animation*> list;
    return list;
}

// One property's mix over the states that drive it this frame.
struct Mix {
    AnimatedProperty property;
    float sum = 0;
    float weight = 0;
};

// Gathers samples of the same float in one entry, so a property driven by several states is
// written once per sample.
void AddToMix(std::vector<Mix>& mixes, AnimatedProperty p, float value, float weight) {
    for (Mix& m : mixes)
        if (m.property.SameAs(p)) {
            m.sum += value * weight;
            m.weight += weight;
            return;
        }
    mixes.push_back(Mix{std::move(p), value * weight, weight});
}

// A state's time runs on past the clip's length; only this sampling time is wrapped or clamped.
// CollectEvents needs the running time to count repeats. A clip of 2 seconds at time 5 that does
// not repeat is sampled at 2.
float SampleTime(const AnimationState& s) {
    const float length = s.length();
    switch (s.EffectiveWrapMode()) {
        case WrapMode::Loop:
        case WrapMode::PingPong: return static_cast<float>(WrapTime(s.time, length, s.EffectiveWrapMode()));
        default: return std::clamp(s.time, 0.0f, length);
    }
}

}  // namespace

// AdvanceAll compares pointers with this list before using them, so a destroyed animation must not
// stay in it.
Animation::~Animation() { std::erase(Playing(), this); }

// A null clip clears the default and leaves the states alone. A state that already has the clip's
// name is kept as it is.
void Animation::SetClip(std::shared_ptr<AnimationClip> clip) {
    clip_ = clip;
    if (clip && !GetState(clip->GetName())) AddClip(clip, clip->GetName());
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) {
        Debug::LogWarning("Animation.AddClip: the clip is null");
        return;
    }
    for (auto& s : states_)
        if (s->name() == name) {
            // Replacing the state drops its time, weight and fade, and ends the life of pointers
            // to it from GetState or states().
            s = std::make_unique<AnimationState>(std::move(name), std::move(clip));
            return;
        }
    states_.push_back(std::make_unique<AnimationState>(std::move(name), std::move(clip)));
}

void Animation::RemoveClip(std::string_view name) {
    // Destroys the state, so pointers to it must not be kept. The default clip stays set; if its
    // state was the one removed, Play without a name warns and returns false.
    std::erase_if(states_, [&](const auto& s) { return s->name() == name; });
}

AnimationState* Animation::GetState(std::string_view name) const {
    for (auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<AnimationState*> Animation::states() const {
    std::vector<AnimationState*> out;
    for (auto& s : states_) out.push_back(s.get());
    return out;
}

bool Animation::Play(PlayMode mode) {
    if (!clip_) return false;
    return Play(clip_->GetName(), mode);
}

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("Animation.Play: no clip named '" + std::string(name) + "'");
        return false;
    }
    for (auto& s : states_)
        if (s.get() != state && (mode == PlayMode::StopAll || s->layer == state->layer)) StopState(*s);
    // The time is not reset here: a state already playing carries on from where it is, while a
    // stopped one starts from 0 because StopState cleared it.
    state->enabled = true;
    state->FadeTo(1, 0, false);
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("Animation.CrossFade: no clip named '" + std::string(name) + "'");
        return;
    }
    for (auto& s : states_)
        if (s.get() != state && s->enabled && (mode == PlayMode::StopAll || s->layer == state->layer))
            s->FadeTo(0, fadeLength, true);
    // A state that was not playing enters at weight 0 so that it fades in from nothing; one
    // already playing fades from its present weight.
    if (!state->enabled) {
        state->enabled = true;
        state->weight = 0;
    }
    state->FadeTo(1, fadeLength, false);
}

// Unlike CrossFade, leaves the other states as they are. The weights may then add up to more than
// 1, which Sample evens out.
void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("Animation.Blend: no clip named '" + std::string(name) + "'");
        return;
    }
    if (!state->enabled) {
        state->enabled = true;
        state->weight = 0;
    }
    state->FadeTo(targetWeight, fadeLength, false);
}

// Clears the fade as well, so that an old fade does not carry on when the state is enabled again.
void Animation::StopState(AnimationState& state) {
    state.enabled = false;
    state.time = 0;
    state.weight = 0;
    state.fading_ = false;
}

void Animation::Stop() {
    for (auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) StopState(*s);
}

// Moves the times only; enabled flags and weights stay, so a playing state goes on from the start.
void Animation::Rewind() {
    for (auto& s : states_) s->time = 0;
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->time = 0;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

void Animation::Sample() {
    GameObject* root = gameObject();
    if (!root) return;
    // Curves of the states are gathered before anything is written, so the order of the states
    // does not decide which one wins. Layers play no part in the mix.
    std::vector<Mix> mixes;
    for (auto& s : states_) {
        if (!s->enabled || s->weight <= 0 || !s->clip()) continue;
        const float t = SampleTime(*s);
        for (const CurveBinding& b : s->clip()->curves()) {
            // Resolved anew for each sample because the handle holds raw pointers. A binding whose
            // target is absent is skipped without a message.
            AnimatedProperty p = AnimatedProperty::Resolve(root, b.path, b.type, b.propertyName);
            if (p.IsValid()) AddToMix(mixes, std::move(p), b.curve.Evaluate(t), s->weight);
        }
    }
    for (const Mix& m : mixes) {
        // Below a total weight of 1 the present value fills the rest: 10 at weight 0.5 and 20 at
        // 0.25 sum to 10, and a present value of 4 adds 0.25 * 4, giving 11. From 1 upwards it is
        // an average: 10 and 20, both at weight 1, give 15.
        const float value = m.weight >= 1 ? m.sum / m.weight : m.sum + (1 - m.weight) * m.property.Read();
        m.property.Write(value);
    }
}

void Animation::Fire(const AnimationEvent& e) {
    // A callback takes the place of the message. What it throws is logged here, so the remaining
    // events still fire.
    if (e.callback) {
        try {
            e.callback(e);
        } catch (const std::exception& ex) {
            Debug::LogError("Animation event '" + e.functionName + "' failed: " + ex.what());
        } catch (...) {
            Debug::LogError("Animation event '" + e.functionName + "' failed");
        }
        return;
    }
    if (e.functionName.empty() || !gameObject()) return;
    Value argument;
    // The first parameter that is set wins, in the order string, float, int. Zero counts as not
    // set, so an event with nothing but zeros sends a default Value.
    if (!e.stringParameter.empty()) argument = Value(e.stringParameter);
    else if (e.floatParameter != 0) argument = Value(e.floatParameter);
    else if (e.intParameter != 0) argument = Value(e.intParameter);
    gameObject()->SendMessage(e.functionName, argument);
}

void Animation::CollectEvents(const AnimationState& state, float from, float to,
                              std::vector<AnimationEvent>& out) const {
    const AnimationClip* clip = state.clip();
    if (!clip || clip->events().empty() || from == to) return;
    const float length = clip->length();
    const WrapMode mode = state.EffectiveWrapMode();
    const bool repeats = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0;
    // The range leaves out its start and includes its end, so an event at 1.0 fires in the step
    // from 0.9 to 1.0 and not again from 1.0 to 1.1. Taking min and max lets backward play use the
    // same test.
    const float lo = std::min(from, to), hi = std::max(from, to);
    // Events at time 0 fire when play starts from 0.
    auto inside = [&](float t) { return (t > lo && t <= hi) || (t == 0 && lo == 0 && from < to); };
    for (const AnimationEvent& e : clip->events()) {
        if (!repeats) {
            if (inside(e.time)) out.push_back(e);
            continue;
        }
        // A ping-pong period is there and back: with length 2, an event at 0.5 falls at 0.5 and at
        // 4 - 0.5 = 3.5. One at the very end would meet itself at the turn, hence the e.time <
        // length test below.
        const float period = mode == WrapMode::PingPong ? 2 * length : length;
        const float first = std::floor(lo / period);
        // Starts at the period holding the earlier time: for length 2, looping from 3.5 to 4.5, k
        // runs 1 and 2, and an event at 0.5 fires at 4.5. At most 64 periods are walked, which
        // bounds a long step over a very short clip.
        for (float k = first; k * period <= hi && k - first < 64; ++k) {
            if (inside(e.time + k * period)) out.push_back(e);
            if (mode == WrapMode::PingPong && e.time < length && inside((k + 1) * period - e.time)) out.push_back(e);
        }
    }
}

void Animation::Advance(float delta) {
    std::vector<AnimationState*> ended;
    std::vector<AnimationEvent> events;
    for (auto& s : states_) {
        if (!s->enabled) continue;
        const float from = s->time;
        s->time += delta * s->speed;
        const bool faded = s->AdvanceFade(delta);
        const WrapMode mode = s->EffectiveWrapMode();
        // Only Once ends by time, at either end, since a negative speed runs backwards below 0. A
        // state that also finishes its fade is listed twice, and stopping it twice changes
        // nothing.
        if (mode == WrapMode::Once && (s->time >= s->length() || s->time < 0)) ended.push_back(s.get());
        CollectEvents(*s, from, s->time, events);
        if (faded) ended.push_back(s.get());
    }
    // Sampling comes before stopping, because StopState sets the weight to 0 and the last pose
    // would be lost. A Once clip of length 1 that reaches 1.05 is sampled at 1.
    Sample();
    for (AnimationState* s : ended) StopState(*s);
    // Events last, outside the walk over the states: a callback may remove clips, stop the
    // animation or destroy it (the handle keeps it alive until the calls are done).
    if (events.empty()) return;
    const std::shared_ptr<Object> keep = shared_from_this();
    for (const AnimationEvent& e : events) {
        if (IsDestroyed()) break;
        Fire(e);
    }
}

void Animation::AdvanceAll(float scaledDelta, float unscaledDelta) {
    // Copy: a clip event may enable or destroy animations.
    const std::vector<Animation*> list = Playing();
    for (Animation* a : list) {
        // An earlier animation's event may have destroyed or disabled this one, so the pointer is
        // looked up before it is used. One enabled during the walk is not in the copy and waits
        // for the next call.
        if (std::find(Playing().begin(), Playing().end(), a) == Playing().end()) continue;
        if (!a->isActiveAndEnabled() || a->IsDestroyed() || !a->isPlaying()) continue;
        a->Advance(a->updateMode == AnimationUpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
    }
}

void Animation::Start() {
    if (playAutomatically && clip_) Play();
}

void Animation::OnEnable() {
    // A second entry would advance the animation twice in one call.
    if (std::find(Playing().begin(), Playing().end(), this) == Playing().end()) Playing().push_back(this);
}

void Animation::OnDisable() { std::erase(Playing(), this); }

// Clips are written by name, without their curves. Names that found no loaded clip are written
// too, so that saving does not lose them.
void Animation::Serialize(Value& fields) const {
    if (clip_) fields.Set("clip", clip_->GetName());
    Value clips = Value::MakeArray();
    for (auto& s : states_) clips.Push(s->name());
    for (auto& n : clipNames_) clips.Push(n);
    fields.Set("clips", std::move(clips));
    fields.Set("playAutomatically", playAutomatically);
    fields.Set("wrapMode", WrapModeName(wrapMode));
    fields.Set("updateMode", updateMode == AnimationUpdateMode::UnscaledTime ? "UnscaledTime" : "Normal");
}

// Absent fields keep their current values, so a map with a single field changes just that one, as
// AnimatedProperty::Write needs.
void Animation::Deserialize(const Value& fields) {
    playAutomatically = fields.GetBool("playAutomatically", playAutomatically);
    if (auto m = ParseWrapMode(fields.GetString("wrapMode", WrapModeName(wrapMode)))) wrapMode = *m;
    const std::string update = fields.GetString("updateMode", "");
    if (update == "UnscaledTime") updateMode = AnimationUpdateMode::UnscaledTime;
    if (update == "Normal") updateMode = AnimationUpdateMode::Normal;
    auto addNamed = [&](const std::string& name) {
        // An existing state is kept, so reading the same fields again does not restart it.
        if (GetState(name)) return;
        if (auto c = AnimationClip::Find(name)) {
            AddClip(c, name);
        } else {
            Debug::LogWarning("Animation: no loaded animation clip named '" + name + "'");
            if (std::find(clipNames_.begin(), clipNames_.end(), name) == clipNames_.end()) clipNames_.push_back(name);
        }
    };
    if (const Value* clips = fields.Find("clips"); clips && clips->IsArray()) {
        for (std::size_t i = 0; i < clips->Size(); ++i) {
            const Value& c = clips->At(i);
            if (c.IsString()) {
                addNamed(c.AsString());
            } else if (c.IsMap()) {
                std::string error;
                // An inline clip without a name is called after its index, so the third entry
                // becomes "clip2". Unlike a named clip, it replaces a state of the same name.
                auto inline_ =
                    AnimationClipFormat::FromValue(c.GetString("name", "clip" + std::to_string(i)), c, error);
                if (inline_) AddClip(inline_, inline_->GetName());
                else Debug::LogError("Animation: inline clip " + std::to_string(i) + " is not a clip: " + error);
            }
        }
    }
    // Read after "clips", so the default may name a clip defined inline there. If no such clip is
    // found, the earlier default stays.
    if (const Value* c = fields.Find("clip"); c && c->IsString() && !c->AsString().empty()) {
        addNamed(c->AsString());
        if (AnimationState* s = GetState(c->AsString())) clip_ = s->sharedClip();
    }
}

}  // namespace engine
