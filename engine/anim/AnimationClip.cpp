/*
 * Keeps a clip's curves and its events in time order, and writes the curves' values at a given
 * time onto the objects below a root. A binding is identified by path, type and property name
 * together, which SetCurve looks for one by one. Remember and Find share a static name table that
 * holds clips weakly, so someone else has to keep a clip alive for Find to return it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>

#include "engine/anim/AnimatedProperty.h"

namespace engine {

namespace {
std::map<std::string, std::weak_ptr<AnimationClip>, std::less<>>& Remembered() {
    // std::less<> lets Find look up a string_view without building a string.
    static std::map<std::string, std::weak_ptr<AnimationClip>, std::less<>> clips;
    return clips;
}
}  // namespace

float AnimationClip::length() const {
    float end = 0;
    for (const CurveBinding& b : curves_) end = std::max(end, b.curve.LastTime());
    for (const AnimationEvent& e : events_) end = std::max(end, e.time);
    return end;
}

void AnimationClip::SetCurve(std::string_view path, std::string_view type, std::string_view property,
                             AnimationCurve curve) {
    auto same = [&](const CurveBinding& b) { return b.path == path && b.type == type && b.propertyName == property; };
    auto it = std::find_if(curves_.begin(), curves_.end(), same);
    if (curve.length() == 0) {
        if (it != curves_.end()) curves_.erase(it);
        return;
    }
    if (it != curves_.end()) {
        it->curve = std::move(curve);
        return;
    }
    curves_.push_back(CurveBinding{std::string(path), std::string(type), std::string(property), std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // Inserting after the events of the same time keeps them in the order they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::RemoveEventsOwnedBy(const void* owner) {
    // A null owner is ignored; it would otherwise match every event whose owner is null.
    if (owner) std::erase_if(events_, [owner](const AnimationEvent& e) { return e.owner == owner; });
}

void AnimationClip::SampleAnimation(GameObject* root, float time) const {
    for (const CurveBinding& b : curves_) {
        const AnimatedProperty p = AnimatedProperty::Resolve(root, b.path, b.type, b.propertyName);
        // A binding that does not resolve is skipped and the others still apply.
        if (p.IsValid()) p.Write(b.curve.Evaluate(time));
    }
}

void AnimationClip::Remember(const std::shared_ptr<AnimationClip>& clip) {
    if (!clip) return;
    auto& clips = Remembered();
    // Dropping dead entries here keeps the table from growing as clips come and go.
    std::erase_if(clips, [](const auto& entry) { return entry.second.expired(); });
    clips[clip->GetName()] = clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Find(std::string_view name) {
    auto& clips = Remembered();
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second.lock();
}

}  // namespace engine
