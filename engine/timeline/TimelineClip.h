#pragma once
// engine::TimelineClip: one clip on a timeline track: where it sits (start, duration), which part
// of its source it plays (clipIn, timeScale), how it fades in and out (easeInDuration,
// easeOutDuration; where it overlaps a neighbour on the same track the overlap is its blend and
// the longer of the two counts), and what it plays: an asset (an animation or audio clip, by
// name until the director resolves it) and the clip's own fields (custom tracks read them).
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

struct TimelineClip {
    double start = 0;
    double duration = 0;
    double clipIn = 0;
    double timeScale = 1;
    double easeInDuration = 0;
    double easeOutDuration = 0;
    std::string displayName;
    std::string assetName;          // resolved by the director (references, then the asset resolver)
    std::shared_ptr<Object> asset;  // set directly, or by the director once resolved
    float volume = 1;               // audio clips
    Value fields;                   // the clip's document, for custom tracks

    double end() const { return start + duration; }
    // Time inside the source at a timeline time.
    double LocalTime(double time) const { return clipIn + (time - start) * timeScale; }
};

// A clip's weight at one time of the timeline, with its source time.
struct ClipInput {
    const TimelineClip* clip = nullptr;
    float weight = 0;
    double localTime = 0;
};

}  // namespace engine
