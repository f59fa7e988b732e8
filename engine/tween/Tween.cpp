/*
 * Holds the settings, controls and clock that tweeners and sequences share. Advance takes a
 * frame's delta, uses up the delay and hands the new total time to GotoFull, which Complete, Goto,
 * Rewind and Kill also use for their jumps. GotoFull starts the tween if needed, splits the time
 * into cycle and position, calls the subclass's Apply and fires the callbacks. Since a callback
 * may kill the tween, it checks after each one and returns true if that happened. Sequenced tweens
 * ignore the controls; their sequence calls GotoFull directly.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/runtime/Debug.h"
#include "engine/tween/TweenManager.h"

namespace engine {

Tween* TweenHandle::Get() const { return TweenManager::Resolve(*this); }

// ---- settings ----------------------------------------------------------------------------------

Tween* Tween::SetEase(Ease ease) {
    ease_ = ease;
    customEase_ = false;
    return this;
}
Tween* Tween::SetEase(Ease ease, float overshootOrAmplitude) {
    SetEase(ease);
    overshoot_ = overshootOrAmplitude;
    return this;
}
Tween* Tween::SetEase(Ease ease, float amplitude, float period) {
    SetEase(ease, amplitude);
    period_ = period;
    return this;
}
Tween* Tween::SetEase(const AnimationCurve& curve) {
    ease_ = Ease::INTERNAL_Custom;
    customEase_ = true;
    Extras().easeCurve = curve;
    return this;
}
Tween* Tween::SetLoops(int loops) {
    // 0 becomes 1, and any negative count becomes -1, the mark for endless loops.
    if (!startupDone_) loops_ = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    return this;
}
Tween* Tween::SetLoops(int loops, LoopType type) {
    SetLoops(loops);
    if (!startupDone_) loopType_ = type;
    return this;
}
Tween* Tween::SetDelay(float seconds) {
    if (!startupDone_ && !sequenced_) {
        // NaN, infinite and negative delays become 0. A sequenced tween is refused because
        // Sequence::Place has already turned its delay into a start time.
        delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
        delayComplete_ = delay_ <= 0;
    }
    return this;
}
Tween* Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return this;
}
Tween* Tween::SetId(TweenId id) {
    Extras().id = std::move(id);
    return this;
}
Tween* Tween::SetTarget(Object* target) {
    target_.reset();
    // The raw pointer serves identity checks such as HasTarget, even after the object is gone; the
    // weak pointer tells whether it is still alive.
    targetKey_ = target;
    hasTarget_ = target != nullptr;
    if (target) target_ = target->weak_from_this();
    return this;
}
Tween* Tween::SetUpdate(bool independentUpdate) {
    independentUpdate_ = independentUpdate;
    return this;
}
Tween* Tween::SetRelative(bool relative) {
    if (!startupDone_) relative_ = relative;
    return this;
}
Tween* Tween::SetSpeedBased(bool speedBased) {
    if (!startupDone_) speedBased_ = speedBased;
    return this;
}
Tween* Tween::OnStart(Callback cb) { return Extras().onStart = std::move(cb), this; }
Tween* Tween::OnPlay(Callback cb) { return Extras().onPlay = std::move(cb), this; }
Tween* Tween::OnUpdate(Callback cb) { return hasUpdateCallbacks_ = true, Extras().onUpdate = std::move(cb), this; }
Tween* Tween::OnStepComplete(Callback cb) {
    return hasUpdateCallbacks_ = true, Extras().onStepComplete = std::move(cb), this;
}
Tween* Tween::OnComplete(Callback cb) { return hasUpdateCallbacks_ = true, Extras().onComplete = std::move(cb), this; }
Tween* Tween::OnKill(Callback cb) { return Extras().onKill = std::move(cb), this; }
Tween* Tween::OnPause(Callback cb) { return Extras().onPause = std::move(cb), this; }
Tween* Tween::OnRewind(Callback cb) { return Extras().onRewind = std::move(cb), this; }
Tween* Tween::SetOwner(const void* owner) { return owner_ = owner, this; }

TweenExtras& Tween::Extras() {
    if (!extras_) extras_ = std::make_unique<TweenExtras>();
    return *extras_;
}

const TweenId& Tween::id() const {
    static const TweenId none;
    return extras_ ? extras_->id : none;
}

// Prepares a recycled tween for its next use. handle_, listed_ and a stored curve stay as they
// are; customEase_ being false puts the curve out of use.
void Tween::Reset() {
    active_ = playing_ = backwards_ = complete_ = startupDone_ = startedOnce_ = false;
    relative_ = speedBased_ = sequenced_ = hasTarget_ = killed_ = customEase_ = false;
    independentUpdate_ = false;
    playPending_ = true;
    delayComplete_ = true;
    autoKill_ = TweenManager::settings().defaultAutoKill;
    duration_ = delay_ = elapsedDelay_ = position_ = 0;
    completedLoops_ = 0;
    loops_ = 1;
    loopType_ = TweenManager::settings().defaultLoopType;
    // A sequence starts linear whatever the default is, because its ease warps the time of
    // everything on its line.
    ease_ = type_ == TweenType::Sequence ? Ease::Linear : TweenManager::settings().defaultEaseType;
    overshoot_ = TweenManager::settings().defaultEaseOvershootOrAmplitude;
    period_ = TweenManager::settings().defaultEasePeriod;
    timeScale = 1;
    hasUpdateCallbacks_ = false;
    target_.reset();
    targetKey_ = nullptr;
    owner_ = nullptr;
    // The block itself is kept for reuse, but emptying the callbacks lets go of whatever they
    // captured.
    if (extras_) {
        TweenExtras& x = *extras_;
        x.onStart = x.onPlay = x.onUpdate = x.onStepComplete = x.onComplete = x.onKill = x.onPause = x.onRewind =
            nullptr;
        x.id = TweenId{};
    }
}

// ---- state -------------------------------------------------------------------------------------

Object* Tween::target() const {
    if (!hasTarget_) return nullptr;
    auto locked = target_.lock();
    return locked && !locked->IsDestroyed() ? locked.get() : nullptr;
}

// Call it only when a target is set, as TargetLost does: without one the weak pointer is empty and
// the answer would be true.
bool Tween::TargetGone() const {
    // Not expired: the object is alive, so the raw key may be read.
    if (target_.expired()) return true;
    return targetKey_->IsDestroyed();
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    return loops_ < 0 ? -1.0f : duration_ * loops_;
}

float Tween::Elapsed(bool includeLoops) const { return includeLoops ? FullPosition() : position_; }

float Tween::ElapsedPercentage(bool includeLoops) const {
    if (includeLoops) {
        // Endless loops have no total, so this is the share of the current cycle.
        if (loops_ < 0) return duration_ > 0 ? position_ / duration_ : 1;
        const float total = duration_ * loops_;
        return total > 0 ? FullPosition() / total : 1;
    }
    return duration_ > 0 ? position_ / duration_ : 1;
}

void Tween::Fire(const Callback& cb, const char* what) {
    if (!cb) return;
    // The destructor lowers the count on every way out, also when the callback throws.
    struct Depth {
        Depth() { ++detail::tweenCallbackDepth; }
        ~Depth() { --detail::tweenCallbackDepth; }
    } depth;
    try {
        cb();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Tween ") + what + " callback failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string("Tween ") + what + " callback failed");
    }
}

// ---- controls ----------------------------------------------------------------------------------

void Tween::Play() {
    if (!active_ || sequenced_) return;
    // Only a change from paused to playing asks for OnPlay, which then fires in the next GotoFull.
    if (!playing_) playPending_ = true;
    playing_ = true;
    backwards_ = false;
}

void Tween::Pause() {
    if (!active_ || sequenced_ || !playing_) return;
    playing_ = false;
    FireEvent(&TweenExtras::onPause, "OnPause");
}

void Tween::TogglePause() { playing_ ? Pause() : Play(); }

void Tween::PlayForward() {
    if (!active_ || sequenced_) return;
    Play();
}

void Tween::PlayBackwards() {
    if (!active_ || sequenced_) return;
    if (!playing_) playPending_ = true;
    playing_ = true;
    backwards_ = true;
}

void Tween::Rewind(bool includeDelay) {
    if (!active_ || sequenced_) return;
    playing_ = false;
    // Cleared before GotoFull, whose own OnRewind needs backwards_, so the event is left to the
    // end of this method.
    backwards_ = false;
    if (includeDelay) {
        elapsedDelay_ = 0;
        delayComplete_ = delay_ <= 0;
    }
    const bool moved = FullPosition() > 0 || complete_;
    if (startupDone_) GotoFull(0, false);
    // GotoFull(0) marks a zero-length tween complete, because 0 already reaches its total of 0.
    complete_ = false;
    if (moved) FireEvent(&TweenExtras::onRewind, "OnRewind");
}

void Tween::Restart(bool includeDelay) {
    if (!active_ || sequenced_) return;
    Rewind(includeDelay);
    if (!active_) return;
    playing_ = true;
    playPending_ = true;
}

void Tween::Complete() {
    if (!active_ || sequenced_ || loops_ < 0 || complete_) return;
    delayComplete_ = true;
    GotoFull(duration_ * loops_, true);
}

void Tween::Goto(float position, bool andPlay) {
    if (!active_ || sequenced_) return;
    delayComplete_ = true;
    elapsedDelay_ = delay_;
    // Passing false keeps a jump to the end from stopping or auto-killing the tween. After a kill,
    // playing_ must not be touched any more.
    if (GotoFull(std::isfinite(position) ? position : 0, false)) return;
    playing_ = andPlay;
    if (andPlay) playPending_ = true;
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    if (sequenced_) return;  // a sequence kills what it holds
    if (complete && loops_ >= 0 && !complete_) {
        const bool wasAutoKill = autoKill_;
        // Auto-kill is off during the jump so that GotoFull leaves the despawning to the call
        // below.
        autoKill_ = false;
        GotoFull(duration_ * loops_, true);
        autoKill_ = wasAutoKill;
        if (!active_) return;
    }
    TweenManager::Despawn(*this);
}

// ---- time --------------------------------------------------------------------------------------

void Tween::Advance(float delta) {
    if (!active_ || !playing_) return;
    if (TargetLost()) {
        TweenManager::Despawn(*this);
        return;
    }
    if (!delayComplete_) {
        elapsedDelay_ += delta;
        if (elapsedDelay_ < delay_) return;
        // What is left after the delay moves the tween in the same frame: with delay 0.5, 0.4
        // elapsed and a delta of 0.2, it moves by 0.1.
        delta = elapsedDelay_ - delay_;
        elapsedDelay_ = delay_;
        delayComplete_ = true;
    }
    GotoFull(FullPosition() + (backwards_ ? -delta : delta), true);
}

bool Tween::GotoFull(float full, bool fromUpdate) {
    // Startup has to run before total is worked out, as a speed-based tween's duration is known
    // only then.
    if (!startupDone_) {
        if (!Startup()) {
            TweenManager::Despawn(*this);
            return true;
        }
        startupDone_ = true;
    }
    // Tween objects are recycled, so after a callback this one may already stand for another
    // tween; the generation tells them apart.
    const std::uint32_t generation = handle_.generation;
    auto killed = [&] { return !active_ || handle_.generation != generation; };
    if (!startedOnce_) {
        startedOnce_ = true;
        FireEvent(&TweenExtras::onStart, "OnStart");
        if (killed()) return true;
    }
    if (playPending_ && playing_ && !sequenced_) {
        playPending_ = false;
        FireEvent(&TweenExtras::onPlay, "OnPlay");
        if (killed()) return true;
    }
    const float previousFull = FullPosition();
    const int previousLoops = completedLoops_;
    const bool wasComplete = complete_;
    const bool infinite = loops_ < 0;
    const float total = infinite ? std::numeric_limits<float>::infinity() : duration_ * loops_;
    full = full < 0 ? 0 : (full > total ? total : full);

    // At the end both fields hold their full value: duration 2 and 3 loops give completedLoops_ 3
    // and position_ 2. FullPosition checks complete_ for this reason, or it would return 8 instead
    // of 6. A finite tween of length 0 lands here on its first move.
    if (!infinite && full >= total) {
        completedLoops_ = loops_;
        position_ = duration_;
        complete_ = true;
    } else if (duration_ > 0) {
        completedLoops_ = static_cast<int>(std::floor(full / duration_));
        position_ = full - completedLoops_ * duration_;
        complete_ = false;
    } else {
        // An endless tween of length 0 stays at the start of cycle 0, since its cycle cannot be
        // found by division.
        completedLoops_ = 0;
        position_ = 0;
        complete_ = false;
    }
    // The cycle shown: at the very end of the last cycle, that cycle (not the next one).
    const int shown = (complete_ && completedLoops_ > 0) ? completedLoops_ - 1 : completedLoops_;
    Apply(position_, shown, previousFull, full);
    if (killed()) return true;

    FireEvent(&TweenExtras::onUpdate, "OnUpdate");
    if (killed()) return true;
    // completedLoops_ is read again on each turn, so a callback that rewinds the tween ends the
    // loop. Backward moves fire nothing here.
    for (int i = previousLoops; i < completedLoops_; ++i) {
        FireEvent(&TweenExtras::onStepComplete, "OnStepComplete");
        if (killed()) return true;
    }
    if (complete_ && !wasComplete) {
        // Stopped before OnComplete fires, so that the callback can set a tween without auto-kill
        // playing again.
        if (!sequenced_ && fromUpdate) playing_ = false;
        FireEvent(&TweenExtras::onComplete, "OnComplete");
        if (killed()) return true;
        if (autoKill_ && !sequenced_ && fromUpdate) {
            TweenManager::Despawn(*this);
            return true;
        }
    }
    // The test on previousFull limits OnRewind to the move that reaches the start. The tween stops
    // there but is not killed, so it can be played again.
    if (backwards_ && full <= 0 && previousFull > 0 && !sequenced_) {
        playing_ = false;
        FireEvent(&TweenExtras::onRewind, "OnRewind");
        if (killed()) return true;
    }
    return false;
}

}  // namespace engine
