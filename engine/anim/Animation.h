#pragma once
// engine::Animation: plays animation clips on its scene object and the objects below it. Clips
// are added by name and each gets an AnimationState. Play starts one state at full weight and
// stops the others of its layer (or all); CrossFade fades one in and the others of its layer out
// over a fade length; Blend fades one state towards a weight and leaves the others alone. Where
// several states drive the same property their values mix by weight; while the weights add up to
// less than 1 the rest keeps the property's value from before.
//
// The frame loop advances every enabled, active Animation after the tweens, in game time (scaled
// by Time.timeScale) or, with updateMode UnscaledTime, in real time. A state in Once mode stops at
// its end (after showing its last frame, time back to 0); ClampForever holds the last frame and
// keeps playing; Loop and PingPong repeat. Events of a state's clip fire when its time passes
// them. With playAutomatically the default clip plays when the component starts.
// Template fields: "clip" (a clip asset name), "clips" (names, or clips written inline),
// "playAutomatically", "wrapMode", "updateMode" ("Normal", "UnscaledTime").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/core/Component.h"

namespace engine {

enum class PlayMode { StopSameLayer = 0, StopAll = 4 };
enum class AnimationUpdateMode { Normal = 0, UnscaledTime = 2 };

class Animation : public Component {
    ENGINE_TYPE(Animation, Component)
public:
    ~Animation() override;

    // The default clip (played by Play() and on start); setting it adds it under its name.
    AnimationClip* clip() const { return clip_.get(); }
    void SetClip(std::shared_ptr<AnimationClip> clip);
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;
    AnimationUpdateMode updateMode = AnimationUpdateMode::Normal;

    void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    AnimationState* GetState(std::string_view name) const;
    std::vector<AnimationState*> states() const;

    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    void CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    // Applies every enabled state at its current time, now.
    void Sample();
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;

    // Frame loop: advances every enabled Animation.
    static void AdvanceAll(float scaledDelta, float unscaledDelta);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Advance(float delta);
    // The events of a state's clip that its time passed going from `from` to `to`.
    void CollectEvents(const AnimationState& state, float from, float to, std::vector<AnimationEvent>& out) const;
    void Fire(const AnimationEvent& e);
    void StopState(AnimationState& state);

    std::shared_ptr<AnimationClip> clip_;
    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<std::string> clipNames_;  // template names that were not loaded
};

}  // namespace engine
