#pragma once
// engine::TweenManager: owns every tween (a table of slots, so handles detect killed tweens),
// recycles killed ones through a pool, advances the playing tweens once per frame (the frame loop
// calls Update after the components' Update and their routines, before LateUpdate), and offers the
// global controls by id, by target or for all. Tweens created during an update start advancing
// in the next frame. Once the pool is warm, creating and killing tweens allocates nothing (as
// long as the setters and callbacks given fit the function objects' own storage). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Sequence.h"
#include "engine/tween/TweenSettings.h"
#include "engine/tween/Tweener.h"

namespace engine {

namespace detail {
// Callbacks of tweens running now: killed tweens go back to the pool only when none runs.
inline int tweenCallbackDepth = 0;
}  // namespace detail

class TweenManager {
public:
    static TweenSettings& settings();
    // Applies the capacity settings: the pool holds this many tweeners and sequences ready.
    static void SetTweensCapacity(int tweeners, int sequences);

    // ---- creation ----
    static Tweener* To(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& endValue, float duration,
                       TweenValueKind kind = TweenValueKind::Float);
    static Tweener* To(Tweener::TextGetter getter, Tweener::TextSetter setter, std::string endValue, float duration);
    static Tweener* Punch(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& direction, float duration,
                          int vibrato = 10, float elasticity = 1);
    static Tweener* Shake(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& strength, float duration,
                          int vibrato = 10, bool fadeOut = true);
    static Sequence* CreateSequence();

    // ---- the frame ----
    static void Update(float scaledDelta, float unscaledDelta);
    // Kills everything without callbacks and empties the pool (tests, Engine::Reset).
    static void Reset();

    // ---- global controls; each returns how many tweens it reached ----
    static int Kill(const TweenId& id, bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    // Kills the tweens of an owner (Tween::SetOwner) without firing any callback, sequenced
    // ones with the sequences that hold them: the owner's code is gone.
    static int KillOwnedBy(const void* owner);
    static int Complete(const TweenId& id);
    static int Complete(const Object* target);
    static int CompleteAll();
    static int Pause(const TweenId& id);
    static int Pause(const Object* target);
    static int PauseAll();
    static int Play(const TweenId& id);
    static int Play(const Object* target);
    static int PlayAll();
    static int Restart(const TweenId& id, bool includeDelay = true);
    static int Restart(const Object* target, bool includeDelay = true);
    static int RestartAll(bool includeDelay = true);
    static int Rewind(const TweenId& id, bool includeDelay = true);
    static int Rewind(const Object* target, bool includeDelay = true);
    static int RewindAll(bool includeDelay = true);
    static int Goto(const TweenId& id, float to, bool andPlay = false);
    static int Goto(const Object* target, float to, bool andPlay = false);
    static int TogglePause(const TweenId& id);
    static int TogglePause(const Object* target);

    static bool IsTweening(const TweenId& id, bool alsoCheckIfIsPlaying = false);
    static bool IsTweening(const Object* target, bool alsoCheckIfIsPlaying = false);
    static int TotalPlayingTweens();
    static int TotalActiveTweens();
    // Tweens the pool holds ready (tests and benchmarks).
    static int PooledTweens();

    // ---- for Tween and Sequence ----
    static Tween* Resolve(const TweenHandle& handle);
    static void Despawn(Tween& tween);
    static void DespawnSequenced(Tween& tween);
    static void Adopt(Tween& tween);

private:
    template <class T>
    static T* Spawn();
    static void Compact();
};

}  // namespace engine
