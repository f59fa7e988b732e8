/*
 * Picks a state's wrap mode and moves its weight in a straight line towards a fade target. FadeTo
 * stores target and speed; AdvanceFade must then be called with each time step.
 */
#include "engine/anim/AnimationState.h"

#include <cmath>

namespace engine {

WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    if (clip_ && clip_->wrapMode != WrapMode::Default) return clip_->wrapMode;
    return WrapMode::Once;
}

void AnimationState::FadeTo(float target, float seconds, bool stopAtZero) {
    stopAtZero_ = stopAtZero;
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        weight = target;
        fading_ = false;
        return;
    }
    fading_ = true;
    fadeTarget_ = target;
    // The whole way from 0 to 1 takes `seconds`: a shorter way takes less.
    fadeSpeed_ = 1 / seconds;
}

bool AnimationState::AdvanceFade(float dt) {
    if (!fading_) return false;
    const float step = fadeSpeed_ * std::fabs(dt);
    // Snapping within one step prevents overshoot: with a 0.5 second fade, dt 0.1 gives step 0.2,
    // so 0.9 lands on 1.
    if (std::fabs(fadeTarget_ - weight) <= step) {
        weight = fadeTarget_;
        fading_ = false;
        return stopAtZero_ && fadeTarget_ == 0;
    }
    weight += weight < fadeTarget_ ? step : -step;
    return false;
}

}  // namespace engine
