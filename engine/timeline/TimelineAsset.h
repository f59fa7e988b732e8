#pragma once
// engine::TimelineAsset: tracks of clips and markers over time, played by a PlayableDirector. Its
// duration is the end of its last clip or marker, unless a fixed duration is set. Timelines are
// assets: a bundle stores them as "TimelineAsset" (JSON, TimelineFormat). Clip assets named in
// a timeline are resolved when a director builds its graph: the director's references first,
// then the asset resolver (the shell sets one that reads its loaded assets), then the animation
// clips loaded so far. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/timeline/TrackAsset.h"

namespace engine {

class TimelineAsset : public Object {
    ENGINE_TYPE(TimelineAsset, Object)
public:
    using AssetResolver = std::function<std::shared_ptr<Object>(std::string_view name, std::string_view type)>;

    TimelineAsset() : Object("TimelineAsset") {}
    explicit TimelineAsset(std::string name) : Object(std::move(name)) {}

    double duration() const;
    // A fixed length; 0 or less returns to the length of the content.
    void SetFixedDuration(double seconds) { fixedDuration_ = seconds; }
    double frameRate = 60;

    const std::vector<std::shared_ptr<TrackAsset>>& GetOutputTracks() const { return tracks_; }
    int outputTrackCount() const { return static_cast<int>(tracks_.size()); }
    void AddTrack(std::shared_ptr<TrackAsset> track);
    TrackAsset* FindTrack(std::string_view name) const;

    static void SetAssetResolver(AssetResolver resolver);
    static std::shared_ptr<Object> ResolveAsset(std::string_view name, std::string_view type);

private:
    std::vector<std::shared_ptr<TrackAsset>> tracks_;
    double fixedDuration_ = 0;
};

}  // namespace engine
