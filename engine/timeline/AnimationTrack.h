#pragma once
// engine::AnimationTrack: plays animation clips on the bound scene object (or the object of a
// bound component) and the objects below it. Where clips overlap their values mix by weight;
// where the weights add up to less than 1 (gaps, fades) the rest is the value the property had
// when the graph started, and stopping the director puts those values back. A clip plays its
// source looped when the animation clip loops (wrap mode Loop or PingPong), else clamped.
#include "engine/timeline/TrackAsset.h"

namespace engine {

class AnimationTrack : public TrackAsset {
public:
    const char* TrackTypeName() const override { return "AnimationTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
};

}  // namespace engine
