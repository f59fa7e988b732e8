#pragma once
// engine::TimelineFormat: the JSON text of a timeline (docs/formats.md, "Timelines"), and the
// registry of track types it reads. The built-in types are "ActivationTrack", "AnimationTrack",
// "AudioTrack" and "SignalTrack"; other parts of the engine or the shell add their own with
// RegisterTrackType (the factory reads the track's own members; the common ones, "name",
// "muted" and "clips", are read here). Timelines parsed from bundles are remembered by name for
// object templates (Find).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

class TimelineFormat {
public:
    using TrackFactory = std::function<std::shared_ptr<TrackAsset>(const Value& track, std::string& error)>;

    static void RegisterTrackType(std::string typeName, TrackFactory factory);
    static bool HasTrackType(std::string_view typeName);

    static std::shared_ptr<TimelineAsset> Parse(std::string name, std::string_view json, std::string& error);
    static std::shared_ptr<TimelineAsset> FromValue(std::string name, const Value& doc, std::string& error);

    static void Remember(const std::shared_ptr<TimelineAsset>& timeline);
    static std::shared_ptr<TimelineAsset> Find(std::string_view name);
};

}  // namespace engine
