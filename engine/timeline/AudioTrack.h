#pragma once
// engine::AudioTrack: plays audio clips through the bound audio source (without a binding, a
// source the director adds to its own object). While the director plays and a clip covers the
// time, the source plays that clip from the clip's source time, at the clip's volume times its
// weight times the track's volume; outside clips, and when the director pauses or stops, the
// source stops. Scrubbing (Evaluate without playing) makes no sound.
#include "engine/timeline/TrackAsset.h"

namespace engine {

class AudioTrack : public TrackAsset {
public:
    float volume = 1;

    const char* TrackTypeName() const override { return "AudioTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
};

}  // namespace engine
