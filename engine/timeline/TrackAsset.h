#pragma once
// engine::TrackAsset: a track of a timeline: a name (bindings refer to tracks by name), a mute
// flag, clips in start order, and the mixer that plays them. Subclasses are the built-in tracks
// (activation, animation, audio, signal) and custom tracks registered with TimelineFormat.
#include <memory>
#include <string>
#include <vector>

#include "engine/timeline/TimelineClip.h"
#include "engine/timeline/TrackMixer.h"

namespace engine {

class TrackAsset {
public:
    virtual ~TrackAsset() = default;
    // The type name written in the JSON ("AnimationTrack", ...).
    virtual const char* TrackTypeName() const = 0;
    virtual std::unique_ptr<TrackMixer> CreateMixer() const = 0;
    // The latest time this track needs (its last clip's end; marker tracks their last marker).
    virtual double End() const;

    std::string name;
    bool muted = false;

    const std::vector<TimelineClip>& clips() const { return clips_; }
    std::vector<TimelineClip>& clips() { return clips_; }
    // Keeps the clips in start order.
    TimelineClip& AddClip(TimelineClip clip);

    // Every clip's weight and source time at `time`: 0 outside the clip; inside, ramps up over
    // its ease-in (or its blend with the clip before) and down over its ease-out (or its blend
    // with the clip after), along a smooth in-out curve. A clip covers its start but not its
    // end, except where its end is the end of the timeline (`timelineEnd`), which a director
    // holding its last frame shows.
    std::vector<ClipInput> Inputs(double time, double timelineEnd = -1) const;

private:
    std::vector<TimelineClip> clips_;
};

}  // namespace engine
