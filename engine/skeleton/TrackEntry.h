#pragma once
// engine::spine::TrackEntry: one animation queued or playing on a track of an animation state.
// Times: delay (seconds before it starts, counted down in the state's time), trackTime (seconds
// it has played, times its timeScale), trackEnd (when the track lets it go; a looping or held
// entry never ends by itself). mixDuration is the cross-fade from the entry it replaces, mixTime
// how far that fade has gone. alpha scales how much it poses the skeleton; mixBlend how it meets
// the tracks below (the lowest track always starts from the setup pose); holdPrevious keeps the
// entry it replaces at full weight while this one fades in over it; reverse plays it backwards
// (its events fire walking backwards, the latest key first).
//
// Thresholds, for the time the entry is being faded out by the one that replaced it (mix = that
// entry's mixTime / mixDuration): its events still fire while mix < eventThreshold, its
// attachment keys still show while mix < attachmentThreshold and its draw-order keys while
// mix < drawOrderThreshold. All 0 by default: an entry fading out fires no events and its
// attachments and draw order give way to the pose below at once. Its complete fires on while
// it fades.
//
// Listeners: start (it begins playing), interrupt (another entry replaced it, its fade starts),
// end (it stops posing the skeleton), complete (its animation reached its end, every loop),
// dispose (the state lets go of it: this is the last call) and event (one of its animation's
// events). Each kind is called for the entry first and then for the state.
#include <cfloat>
#include <functional>
#include <memory>

#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

class Animation;
struct Event;

class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
public:
    using Listener = std::function<void(TrackEntry&)>;
    using EventListener = std::function<void(TrackEntry&, const Event&)>;

    std::shared_ptr<Animation> animation;
    int trackIndex = 0;
    bool loop = false;
    bool holdPrevious = false;
    bool reverse = false;
    float delay = 0;
    float trackTime = 0;
    float trackEnd = FLT_MAX;
    float animationStart = 0;
    float animationEnd = 0;
    float timeScale = 1;
    float alpha = 1;
    float mixTime = 0;
    float mixDuration = 0;
    MixBlend mixBlend = MixBlend::Replace;
    float eventThreshold = 0;
    float attachmentThreshold = 0;
    float drawOrderThreshold = 0;

    Listener start, interrupt, end, complete, dispose;
    EventListener event;

    TrackEntry* next() const { return next_.get(); }
    TrackEntry* mixingFrom() const { return mixingFrom_.get(); }
    TrackEntry* mixingTo() const { return mixingTo_; }
    // The animation's time now (looped, clamped or reversed as the entry says).
    float AnimationTime() const;
    float animationLast() const { return animationLast_; }
    float trackLast() const { return trackLast_; }
    // Whether it has played its animation through at least once.
    bool IsComplete() const { return trackTime >= animationEnd - animationStart; }
    // The duration of one pass of its animation.
    float Duration() const { return animationEnd - animationStart; }

private:
    friend class AnimationState;
    std::shared_ptr<TrackEntry> next_, mixingFrom_;
    TrackEntry* mixingTo_ = nullptr;
    TrackEntry* previous_ = nullptr;
    float trackLast_ = -1, nextTrackLast_ = -1;
    float animationLast_ = -1, nextAnimationLast_ = -1;
    bool mixDone_ = false;  // applied at full mix at least once (the entry below may go)
};

}  // namespace engine::spine
