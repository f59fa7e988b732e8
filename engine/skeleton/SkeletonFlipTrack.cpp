/*
 * Mixes the clips of two timeline tracks onto a bound skeleton: one track sets its flips from the
 * heaviest clip, the other poses it from weighted animations. Both look the skeleton up anew
 * through SkeletonOf on each frame and do nothing without one. The flip mixer carries recorded
 * defaults from its first frame until the graph stops, while the animation mixer works its clip
 * list out again per frame. RegisterSkeletonTracks ties both to their type names in the timeline
 * format.
 */
#include "engine/skeleton/SkeletonFlipTrack.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SpineSkeletonFlipClip.h"
#include "engine/timeline/TimelineFormat.h"

namespace engine {

// The bound component itself is tried first, then the object it sits on, where a SkeletonAnimation
// wins over a SkeletonGraphic. A null binding fails every cast and gives null.
spine::Skeleton* SpineSkeletonFlipMixerBehaviour::SkeletonOf(Object* binding) {
    if (auto* a = dynamic_cast<SkeletonAnimation*>(binding)) return a->skeleton();
    if (auto* g = dynamic_cast<SkeletonGraphic*>(binding)) return g->skeleton();
    GameObject* go = dynamic_cast<GameObject*>(binding);
    if (auto* c = dynamic_cast<Component*>(binding); c && !go) go = c->gameObject();
    if (!go) return nullptr;
    if (auto* a = go->GetComponent<SkeletonAnimation>()) return a->skeleton();
    if (auto* g = go->GetComponent<SkeletonGraphic>()) return g->skeleton();
    return nullptr;
}

// A clip's flips: its SpineSkeletonFlipClip asset when it has one, else the "template" of its JSON.
bool SpineSkeletonFlipMixerBehaviour::FlipsOf(const TimelineClip& clip, bool& flipX, bool& flipY) {
    // A clip asset without a template returns false and leaves both outputs as they were, so the
    // caller keeps the skeleton's current flips.
    if (const auto* c = dynamic_cast<const SpineSkeletonFlipClip*>(clip.asset.get())) {
        if (!c->template_) return false;
        flipX = c->template_->flipX, flipY = c->template_->flipY;
        return true;
    }
    const Value& t = clip.fields.Get("template");
    flipX = t.GetBool("flipX", false), flipY = t.GetBool("flipY", false);
    return true;
}

void SpineSkeletonFlipMixerBehaviour::ProcessFrame(PlayableDirector&, Object* binding, const FrameInfo& frame) {
    spine::Skeleton* skeleton = SkeletonOf(binding);
    if (!skeleton) return;
    // This has to come before the loop, or a clip's flips would be recorded as the defaults.
    if (!firstFrameHappened_) {
        defaultFlipX = skeleton->flipX();
        defaultFlipY = skeleton->flipY();
        firstFrameHappened_ = true;
    }
    float totalWeight = 0, greatestWeight = 0;
    int currentInputs = 0;
    for (const ClipInput& input : frame.inputs) {
        const float weight = input.weight;
        totalWeight += weight;
        // greatestWeight starts at 0, so a clip of weight 0 never sets the flips. A heavier clip
        // further on simply overwrites what an earlier one set.
        if (weight > greatestWeight) {
            bool flipX = false, flipY = false;
            if (input.clip && FlipsOf(*input.clip, flipX, flipY)) {
                skeleton->SetFlipX(flipX);
                skeleton->SetFlipY(flipY);
            }
            greatestWeight = weight;
        }
        if (!Mathf::Approximately(weight, 0.0f)) ++currentInputs;
    }
    // Weights 0.3 and 0.2 leave 1 - 0.5 = 0.5, more than 0.3, so the defaults return; 0.5 and 0.5
    // leave 0, so the clip's flips stay. A lone clip at 0.1 keeps its flips despite the 0.9 left
    // over, because exactly one input counts.
    if (currentInputs != 1 && 1 - totalWeight > greatestWeight) {
        skeleton->SetFlipX(defaultFlipX);
        skeleton->SetFlipY(defaultFlipY);
    }
}

void SpineSkeletonFlipMixerBehaviour::OnGraphStop(PlayableDirector&, Object* binding) {
    // Defaults never recorded (no frame was processed) are not the skeleton's: nothing to restore.
    const bool recorded = firstFrameHappened_;
    // Cleared before the skeleton lookup, so that the next start records new defaults even if the
    // binding is gone by now.
    firstFrameHappened_ = false;
    spine::Skeleton* skeleton = SkeletonOf(binding);
    if (!skeleton || !recorded) return;
    skeleton->SetFlipX(defaultFlipX);
    skeleton->SetFlipY(defaultFlipY);
}

std::unique_ptr<TrackMixer> SkeletonFlipTrack::CreateMixer() const {
    return std::make_unique<SpineSkeletonFlipMixerBehaviour>();
}

namespace {

// Works in two passes because Alpha needs the animations of all inputs before the first one is
// applied. Clips are applied in input order, each blending over the result of those before it.
class SkeletonAnimationMixer : public TrackMixer {
public:
    void ProcessFrame(PlayableDirector&, Object* binding, const FrameInfo& frame) override {
        spine::Skeleton* skeleton = SpineSkeletonFlipMixerBehaviour::SkeletonOf(binding);
        if (!skeleton) return;
        animations_.assign(frame.inputs.size(), nullptr);  // sized once per track layout
        for (std::size_t i = 0; i < frame.inputs.size(); ++i)
            if (frame.inputs[i].weight > 0 && frame.inputs[i].clip)
                animations_[i] = AnimationOf(*skeleton, *frame.inputs[i].clip);
        for (std::size_t i = 0; i < frame.inputs.size(); ++i) {
            if (!animations_[i]) continue;
            const ClipInput& in = frame.inputs[i];
            const bool loop = in.clip->fields.GetBool("loop", true);
            const spine::Animation& a = *animations_[i];
            float t = static_cast<float>(in.localTime);
            // A duration of 0 is left out because fmod by 0 gives NaN. At 2.5 s a looping 1 s
            // animation is sampled at 0.5; without loop the time is passed on unwrapped.
            if (loop && a.duration() > 0) t = std::fmod(t, a.duration());
            for (const auto& timeline : a.timelines()) {
                if (timeline->type() == spine::TimelineType::Event) continue;  // clips fire no events
                timeline->Apply(*skeleton, t, t, nullptr, Alpha(frame, i, timeline->PropertyId()),
                                spine::MixBlend::Replace, spine::MixDirection::In);
            }
        }
        // Done once, after the last clip, so that the world transforms follow the finished pose.
        skeleton->UpdateWorldTransform();
    }

private:
    // A property one clip alone animates moves from the pose towards the clip's value by its
    // weight. Where several do, each takes its share of the weights so far (the first as much
    // as their sum, up to 1), which leaves the weighted mean of the clips over the pose.
    float Alpha(const FrameInfo& frame, std::size_t k, std::uint32_t property) const {
        // Weights 0.2, 0.3 and 0.5 on one property give alphas 1, 0.3 / 0.5 = 0.6 and 0.5 / 1 =
        // 0.5, which leaves 0.2, 0.3 and 0.5 of the three values. Clips without a timeline for the
        // property are skipped, so they take no share. The division cannot be by 0, as `before` is
        // above 0 there.
        float before = 0, total = 0;
        for (std::size_t j = 0; j < frame.inputs.size(); ++j) {
            if (!animations_[j] || !animations_[j]->HasTimeline(property)) continue;
            total += frame.inputs[j].weight;
            if (j < k) before += frame.inputs[j].weight;
        }
        const float w = frame.inputs[k].weight;
        if (before <= 0) return std::min(1.0f, total);
        return w / (before + w);
    }

    // A reference asset decides alone: if it finds nothing, the "animation" name is not tried.
    static std::shared_ptr<spine::Animation> AnimationOf(const spine::Skeleton& skeleton, const TimelineClip& clip) {
        if (auto* ref = dynamic_cast<AnimationReferenceAsset*>(clip.asset.get())) return ref->GetAnimation();
        const std::string name = clip.fields.GetString("animation");
        return name.empty() ? nullptr : skeleton.data().FindAnimationShared(name);
    }

    // Parallel to frame.inputs, with null for an input that has no weight, clip or animation. The
    // shared pointers keep the animations alive while they are applied.
    std::vector<std::shared_ptr<spine::Animation>> animations_;
};

}  // namespace

std::unique_ptr<TrackMixer> SkeletonAnimationTrack::CreateMixer() const {
    return std::make_unique<SkeletonAnimationMixer>();
}

// The factories ignore the track's JSON and the error string, since neither track has fields of
// its own to read.
void RegisterSkeletonTracks() {
    TimelineFormat::RegisterTrackType("SpineSkeletonFlipTrack", [](const Value&, std::string&) {
        return std::static_pointer_cast<TrackAsset>(std::make_shared<SkeletonFlipTrack>());
    });
    TimelineFormat::RegisterTrackType("SpineAnimationStateTrack", [](const Value&, std::string&) {
        return std::static_pointer_cast<TrackAsset>(std::make_shared<SkeletonAnimationTrack>());
    });
}

}  // namespace engine
