#pragma once
// engine::AnimationState: one clip as an Animation component plays it: its time, speed, weight
// (with a fade towards a target weight), wrap mode, layer and enabled flag. normalizedTime is
// time / length. A state is owned by its Animation component; hold it only while the component
// lives (Lua reaches it through the component).
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/WrapMode.h"

namespace engine {

class Animation;

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip)
        : name_(std::move(name)), clip_(std::move(clip)) {}

    const std::string& name() const { return name_; }
    AnimationClip* clip() const { return clip_.get(); }
    const std::shared_ptr<AnimationClip>& sharedClip() const { return clip_; }
    float length() const { return clip_ ? clip_->length() : 0; }

    bool enabled = false;
    float speed = 1;
    float time = 0;
    float weight = 0;
    int layer = 0;
    WrapMode wrapMode = WrapMode::Default;

    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
    void SetNormalizedTime(float t) { time = t * length(); }
    // The mode in force: the state's own, else the clip's, else Once.
    WrapMode EffectiveWrapMode() const;
    // Fades the weight to `target` over `seconds` (0: at once); stopAtZero stops the state when
    // a fade to 0 ends.
    void FadeTo(float target, float seconds, bool stopAtZero);
    bool IsFading() const { return fading_; }

private:
    friend class Animation;
    // Moves the fade on by dt; true when a fade to zero that stops the state just ended.
    bool AdvanceFade(float dt);

    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    bool fading_ = false;
    bool stopAtZero_ = false;
    float fadeTarget_ = 0;
    float fadeSpeed_ = 0;
};

}  // namespace engine
