/*
 * Holds one animation's timelines and poses a skeleton by applying them in stored order, after
 * folding a looped time into a single pass.
 */
#include "engine/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace engine::spine {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration) {
    for (const auto& t : timelines_) propertyIds_.push_back(t->PropertyId());
    // The binary search in HasTimeline needs this order.
    std::sort(propertyIds_.begin(), propertyIds_.end());
}

bool Animation::HasTimeline(std::uint32_t propertyId) const {
    return std::binary_search(propertyIds_.begin(), propertyIds_.end(), propertyId);
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, EventSink* events, float alpha,
                      MixBlend blend, MixDirection direction) const {
    bool wrapped = false;
    if (loop && duration_ > 0) {
        const float loops = std::floor(time / duration_);
        // With a duration of 2, going from 1.5 to 2.5 gives 1 loop against 0, so it wrapped, and
        // the times become 1.5 and 0.5. A negative lastTime means nothing was applied before and
        // does not count as a wrap.
        const float lastLoops = lastTime < 0 ? loops : std::floor(lastTime / duration_);
        wrapped = loops > lastLoops;
        time -= loops * duration_;
        if (lastTime >= 0) lastTime -= lastLoops * duration_;
    }
    for (const auto& t : timelines_) {
        if (t->type() == TimelineType::Event && wrapped) {
            // Keys after the last time up to the end, then the new loop's keys from its start.
            t->Apply(skeleton, lastTime, duration_, events, alpha, blend, direction);
            // Starting from -1 includes a key at time 0, since the last time itself is excluded.
            t->Apply(skeleton, -1, time, events, alpha, blend, direction);
        } else {
            t->Apply(skeleton, lastTime, time, events, alpha, blend, direction);
        }
    }
}

}  // namespace engine::spine
