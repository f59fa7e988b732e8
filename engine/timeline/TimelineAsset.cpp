/*
 * Measures a timeline from its tracks and finds tracks and clip assets by name, with one
 * process-wide resolver shared by all timelines.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"

namespace engine {

namespace {
TimelineAsset::AssetResolver& Resolver() {
    static TimelineAsset::AssetResolver resolver;
    return resolver;
}
}  // namespace

double TimelineAsset::duration() const {
    if (fixedDuration_ > 0) return fixedDuration_;
    double end = 0;
    // Recomputed on every call, so later track edits count.
    for (const auto& t : tracks_) end = std::max(end, t->End());
    return end;
}

void TimelineAsset::AddTrack(std::shared_ptr<TrackAsset> track) {
    if (track) tracks_.push_back(std::move(track));
}

TrackAsset* TimelineAsset::FindTrack(std::string_view name) const {
    for (const auto& t : tracks_)
        if (t->name == name) return t.get();
    return nullptr;
}

void TimelineAsset::SetAssetResolver(AssetResolver resolver) { Resolver() = std::move(resolver); }

std::shared_ptr<Object> TimelineAsset::ResolveAsset(std::string_view name, std::string_view type) {
    // An unset resolver, or one that returns null, falls through to the loaded animation clips;
    // other types then give null.
    if (Resolver())
        if (auto found = Resolver()(name, type)) return found;
    if (type == "AnimationClip") return AnimationClip::Find(name);
    return nullptr;
}

}  // namespace engine
