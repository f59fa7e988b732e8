#pragma once
// engine::Tween: the common part of a tweener (one value moved towards an end value) and a
// sequence (tweens and callbacks placed on a time line). The tween manager owns every tween and
// recycles killed ones; code holds a Tween* only while it builds or controls the tween in the same
// frame, and a TweenHandle (which reads as null once the tween is killed) to keep it longer.
//
// Time: one cycle lasts duration(); loops (-1: forever) repeat it by the loop type. A delay runs
// once before the first cycle. The frame loop advances playing tweens by the frame's scaled delta
// time, or the unscaled one for tweens set independent (SetUpdate(true)), times the tween's own
// timeScale and the global one.
//
// Callbacks, in the order they fire within one advance: OnStart (once, when the tween first
// starts, after its delay), OnPlay (when it starts or resumes playing), OnUpdate, OnStepComplete
// (per completed cycle), OnComplete, OnKill. OnPause and OnRewind fire on those controls. A
// callback that throws is logged; the tween carries on.
//
// Safe mode: a tween with a target (an engine object) whose target is destroyed is killed
// before it would touch it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenId.h"

namespace engine {

class Sequence;
class TweenManager;

enum class TweenType : std::uint8_t { Tweener, Sequence };

// A slot and generation in the manager's table: stays safe after the tween is killed or recycled.
struct TweenHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no tween
    class Tween* Get() const;
    bool IsValid() const { return Get() != nullptr; }
    bool operator==(const TweenHandle&) const = default;
};

// What a tween holds beside its time: callbacks, a curve ease, an id. Made on first use and kept
// with the tween through recycling, so the frame's hot data stays small and together.
struct TweenExtras {
    std::function<void()> onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill, onPause, onRewind;
    AnimationCurve easeCurve;
    TweenId id;
};

class Tween {
public:
    using Callback = std::function<void()>;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    TweenType type() const { return type_; }
    TweenHandle handle() const { return handle_; }

    // ---- settings (chainable; most take effect only before the tween starts) ----
    Tween* SetEase(Ease ease);
    Tween* SetEase(Ease ease, float overshootOrAmplitude);
    Tween* SetEase(Ease ease, float amplitude, float period);
    Tween* SetEase(const AnimationCurve& curve);
    Tween* SetLoops(int loops);
    Tween* SetLoops(int loops, LoopType type);
    Tween* SetDelay(float seconds);
    Tween* SetAutoKill(bool autoKill = true);
    Tween* SetId(TweenId id);
    Tween* SetTarget(Object* target);
    // true: advanced by unscaled time (independent of Time.timeScale).
    Tween* SetUpdate(bool independentUpdate);
    Tween* SetRelative(bool relative = true);
    // The duration given was a speed (units per second) of the value.
    Tween* SetSpeedBased(bool speedBased = true);
    Tween* OnStart(Callback cb);
    Tween* OnPlay(Callback cb);
    Tween* OnUpdate(Callback cb);
    Tween* OnStepComplete(Callback cb);
    Tween* OnComplete(Callback cb);
    Tween* OnKill(Callback cb);
    Tween* OnPause(Callback cb);
    Tween* OnRewind(Callback cb);
    // The owner of the code the tween's callbacks run (a script environment): when the owner
    // goes, TweenManager::KillOwnedBy(owner) kills its tweens without calling them.
    Tween* SetOwner(const void* owner);

    float timeScale = 1;

    // ---- controls ----
    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    // Back to the start (before the delay when includeDelay) and plays.
    void Restart(bool includeDelay = true);
    // Back to the start and paused.
    void Rewind(bool includeDelay = true);
    // To the end (not for infinite loops); kills it when it auto-kills.
    void Complete();
    // To a time (loops included), paused unless andPlay.
    void Goto(float position, bool andPlay = false);
    void Kill(bool complete = false);

    // ---- state ----
    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    bool IsInitialized() const { return startupDone_; }
    float Delay() const { return delay_; }
    float ElapsedDelay() const { return elapsedDelay_; }
    // One cycle, or all loops (infinite: -1).
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    // 0..1 of one cycle or of all loops.
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const { return completedLoops_; }
    int Loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }
    bool autoKill() const { return autoKill_; }
    bool isIndependentUpdate() const { return independentUpdate_; }
    const TweenId& id() const;
    // The target, or null (also once destroyed).
    Object* target() const;
    bool HasTarget(const Object* target) const { return hasTarget_ && targetKey_ == target; }
    bool IsSequenced() const { return sequenced_; }
    const void* owner() const { return owner_; }

protected:
    explicit Tween(TweenType type) : type_(type) {}

    // A fresh tween from the pool: every setting at its default.
    virtual void Reset();
    // Captures start values on the first advance; false kills the tween (a missing target).
    virtual bool Startup() = 0;
    // Applies the cycle position (0..duration) of the cycle index `loop`; `previous` is the
    // position in the same terms before the move (sequences walk their items between them).
    virtual void Apply(float position, int loop, float previousFull, float full) = 0;
    // Whether the target is gone (safe mode).
    bool TargetLost() const { return hasTarget_ && TargetGone(); }
    bool TargetGone() const;
    void Fire(const Callback& cb, const char* what);
    void FireEvent(Callback TweenExtras::*which, const char* what) {
        if (extras_ && extras_.get()->*which) Fire(extras_.get()->*which, what);
    }
    TweenExtras& Extras();

    // Advances by one frame's delta; the manager calls it for playing top-level tweens.
    void Advance(float delta);
    // Moves to a full position (loops included): values, callbacks, completion. Returns true
    // when the tween was killed on the way.
    bool GotoFull(float full, bool fromUpdate);
    // At the end, completedLoops_ counts the last cycle and position_ is its length too.
    float FullPosition() const {
        return complete_ && loops_ > 0 ? duration_ * float(loops_) : float(completedLoops_) * duration_ + position_;
    }

    friend class TweenManager;
    friend class Sequence;

    TweenType type_;
    TweenHandle handle_{};
    bool active_ = false;
    bool playing_ = false;
    bool backwards_ = false;
    bool complete_ = false;
    bool startupDone_ = false;
    bool startedOnce_ = false;  // OnStart has fired
    bool playPending_ = false;  // OnPlay fires at the next advance
    bool delayComplete_ = false;
    bool autoKill_ = true;
    bool independentUpdate_ = false;
    bool relative_ = false;
    bool speedBased_ = false;
    bool sequenced_ = false;  // owned by a sequence, advanced by it
    bool hasTarget_ = false;
    bool killed_ = false;  // waiting for the manager to take it back
    bool listed_ = false;  // in the manager's list of top-level tweens
    float duration_ = 0;
    float delay_ = 0;
    float elapsedDelay_ = 0;
    float position_ = 0;
    int completedLoops_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = DEFAULT_OVERSHOOT;
    float period_ = 0;
    bool customEase_ = false;
    bool hasUpdateCallbacks_ = false;  // OnUpdate, OnStepComplete or OnComplete set
    std::weak_ptr<Object> target_;
    const Object* targetKey_ = nullptr;
    const void* owner_ = nullptr;
    std::unique_ptr<TweenExtras> extras_;
};

}  // namespace engine
