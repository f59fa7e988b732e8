#pragma once
// engine::SkeletonFlipTrack ("SpineSkeletonFlipTrack" in a timeline's JSON): flips the bound
// skeleton (a SkeletonAnimation or SkeletonGraphic, or an object holding one) by its clips. Its
// mixer, each frame: on the first frame since the graph started it records the skeleton's flips
// as the defaults; the clip whose weight is greater than every weight before it sets the flips
// (so the greatest weight wins, the earlier clip on a tie); when the number of clips whose
// weight is not approximately 0 is not exactly 1 and 1 - the sum of the weights is greater than
// the greatest weight, the defaults come back (gaps, and fades where nothing weighs much). When
// the graph stops it forgets the first frame and puts the recorded defaults back.
#include "engine/timeline/TrackAsset.h"

namespace engine {

namespace spine {
class Skeleton;
}

class SkeletonFlipTrack : public TrackAsset {
public:
    const char* TrackTypeName() const override { return "SpineSkeletonFlipTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
};

// The mixer of the flip track (public so that it can be driven without a director).
class SpineSkeletonFlipMixerBehaviour : public TrackMixer {
public:
    bool defaultFlipX = false;
    bool defaultFlipY = false;

    void ProcessFrame(PlayableDirector& director, Object* binding, const FrameInfo& frame) override;
    void OnGraphStop(PlayableDirector& director, Object* binding) override;
    // The skeleton of a bound object: a skeleton component or an object holding one.
    static spine::Skeleton* SkeletonOf(Object* binding);
    static bool FlipsOf(const TimelineClip& clip, bool& flipX, bool& flipY);

private:
    bool firstFrameHappened_ = false;
};

// The skeleton animation track ("SpineAnimationStateTrack"): its clips play skeleton animations
// on the bound skeleton over the pose its own animation state gave it, by weight (cross-fading
// where clips overlap). A clip names an animation reference asset ("asset") or an animation of
// the skeleton ("animation"), with "loop" (default true). Clips fire no events.
class SkeletonAnimationTrack : public TrackAsset {
public:
    const char* TrackTypeName() const override { return "SpineAnimationStateTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
};

// Adds both track types to the timeline format (RegisterSkeletonTypes calls it).
void RegisterSkeletonTracks();

}  // namespace engine
