#pragma once
// engine::TrackMixer: what a track does to its bound object while a director plays it: one mixer
// per track per played graph. The director calls OnGraphStart when it builds the graph (before
// the first frame), ProcessFrame every frame it evaluates (playing, or a scrubbed Evaluate) with
// every clip's weight at that time, and OnGraphStop when it stops (the mixer restores what it
// changed, as its track type says). This is the interface custom tracks implement in C++.
#include <vector>

#include "engine/timeline/TimelineClip.h"

namespace engine {

class Object;
class PlayableDirector;

struct FrameInfo {
    double time = 0;
    double previousTime = 0;
    float deltaTime = 0;
    bool playing = false;           // advanced by the frame loop (false for Evaluate)
    bool firstFrame = false;        // the first frame since the graph was built
    bool wrapped = false;           // time looped back to the start since the previous frame
    double duration = 0;            // of the timeline
    std::vector<ClipInput> inputs;  // every clip of the track, in order, with its weight now
};

class TrackMixer {
public:
    virtual ~TrackMixer() = default;
    virtual void OnGraphStart(PlayableDirector& director, Object* binding) {}
    virtual void ProcessFrame(PlayableDirector& director, Object* binding, const FrameInfo& frame) = 0;
    virtual void OnGraphStop(PlayableDirector& director, Object* binding) {}
};

}  // namespace engine
