#pragma once
// engine::ActivationTrack: the bound scene object is active while a clip of the track covers the
// time and inactive elsewhere. When the director stops, postPlaybackState decides what is left:
// Active, Inactive, Revert (the state from before the graph) or LeaveAsIs.
#include "engine/timeline/TrackAsset.h"

namespace engine {

class ActivationTrack : public TrackAsset {
public:
    enum class PostPlaybackState { Active = 0, Inactive = 1, Revert = 2, LeaveAsIs = 3 };
    PostPlaybackState postPlaybackState = PostPlaybackState::LeaveAsIs;

    const char* TrackTypeName() const override { return "ActivationTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
};

}  // namespace engine
