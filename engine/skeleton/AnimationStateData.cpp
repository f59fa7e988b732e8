/*
 * Keeps mix durations in a map keyed by an ordered pair of animation addresses, with names
 * resolved to those addresses first.
 */
#include "engine/skeleton/AnimationStateData.h"

#include <string>

#include "engine/runtime/Debug.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

AnimationStateData::AnimationStateData(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

bool AnimationStateData::SetMix(std::string_view from, std::string_view to, float duration) {
    const Animation* a = data_->FindAnimation(from);
    const Animation* b = data_->FindAnimation(to);
    if (!a || !b) {
        // When both names are unknown, the message gives `from`.
        Debug::LogError("AnimationStateData.SetMix: no animation named \"" + std::string(a ? to : from) + "\"");
        return false;
    }
    SetMix(a, b, duration);
    return true;
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    mixes_[{from, to}] = duration;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    // Order matters: a duration set for (walk, run) is not found for (run, walk), which gets
    // defaultMix.
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix : it->second;
}

}  // namespace engine::spine
