#pragma once
// The timeline types for the type registry ("PlayableDirector", "TimelineAsset") and the bundle
// asset type "TimelineAsset" (JSON, docs/formats.md). The frame loop calls it; calling it again
// is harmless.
namespace engine {

void RegisterTimelineTypes();

}  // namespace engine
