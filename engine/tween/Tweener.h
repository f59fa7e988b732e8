#pragma once
// engine::Tweener: a tween that moves one value (a number, vector, colour, quaternion or text)
// from its value at the start towards an end value, through a getter and a setter. Start values
// are read when the tween first starts (after its delay); From() reverses the direction and
// jumps to the from value at once. Relative end values add to the start; a speed-based duration
// is a speed in units per second (the vector's length, a colour's largest channel change, a
// text's characters). Punch and shake tweeners move around their start value and end on it.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace engine {

class Tweener : public Tween {
public:
    using Getter = std::function<TweenValue()>;
    using Setter = std::function<void(const TweenValue&)>;
    using TextGetter = std::function<std::string()>;
    using TextSetter = std::function<void(const std::string&)>;

    // Punch: an oscillation of `vibrato` swings that decays to zero; elasticity (0..1) scales the
    // swings past the start. Shake: random offsets of up to `strength` per axis, `vibrato` per
    // second, fading out when fadeOut.
    enum class Motion { Plain, Punch, Shake };

    Tweener() : Tween(TweenType::Tweener) {}

    // Reverses the tween: the target jumps to the end value given (plus its current value when
    // relative) and tweens back to where it was.
    Tweener* From(bool isRelative = false);
    // Sets an explicit start value (instead of the value at the start).
    Tweener* From(const TweenValue& from, bool setImmediately = true);
    // Rounds the values to whole numbers.
    Tweener* SetSnapping(bool snapping = true);
    // Replaces the end value (before or while playing; a started tween restarts its change).
    void ChangeEndValue(const TweenValue& end, bool snapStartValue = false);

    TweenValueKind kind() const { return kind_; }
    const TweenValue& startValue() const { return start_; }
    const TweenValue& endValue() const { return end_; }

private:
    friend class TweenManager;
    // The frame of a started tweener that stays inside its cycle with nothing to fire: true when
    // done here, false when the general advance must run.
    bool AdvanceWithinCycle(float delta);
    void Reset() override;
    bool Startup() override;
    void Apply(float position, int loop, float previousFull, float full) override;
    TweenValue ValueAt(float eased, int loop) const;
    TweenValue MotionOffset(float t) const;
    float ChangeLength() const;
    std::string TextAt(float eased) const;

    // Hot data first: what every frame reads.
    Setter setter_;
    TweenValue start_{}, change_{};
    TweenValueKind kind_ = TweenValueKind::Float;
    Motion motion_ = Motion::Plain;
    bool snapping_ = false;
    bool fromMode_ = false;
    bool fromRelative_ = false;
    bool explicitStart_ = false;
    TweenValue end_{};
    Getter getter_;
    // Punch/shake parameters.
    int vibrato_ = 10;
    float elasticity_ = 1;
    bool fadeOut_ = true;
    std::uint32_t seed_ = 1;
    // Text tweens only; kept through recycling once made.
    struct TextParts {
        TextGetter getter;
        TextSetter setter;
        std::string start, end;
    };
    std::unique_ptr<TextParts> text_;
    TextParts& Text();
};

// Inline: the frame loop calls it for every playing tweener.
inline bool Tweener::AdvanceWithinCycle(float delta) {
    if (!startupDone_ || !delayComplete_ || playPending_ || backwards_ || hasUpdateCallbacks_ || complete_ ||
        motion_ != Motion::Plain || kind_ == TweenValueKind::Text || kind_ == TweenValueKind::Quaternion)
        return false;
    const float next = position_ + delta;
    if (!(next >= 0 && next < duration_) || TargetLost()) return false;
    position_ = next;
    float t = next / duration_;
    if (loopType_ == LoopType::Yoyo && (completedLoops_ & 1)) t = 1 - t;
    const float eased = customEase_ ? extras_->easeCurve.Evaluate(t) : EaseValue(ease_, t, overshoot_, period_);
    const float k = (loopType_ == LoopType::Incremental ? float(completedLoops_) : 0.0f) + eased;
    TweenValue out;
    const int n = ComponentCount(kind_);
    for (int i = 0; i < n; ++i) out.v[i] = start_.v[i] + change_.v[i] * k;
    if (snapping_)
        for (int i = 0; i < n; ++i) out.v[i] = std::round(out.v[i]);
    setter_(out);
    return true;
}

}  // namespace engine
