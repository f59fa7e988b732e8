#pragma once
// engine::spine::Animation: a named set of timelines with a duration. Apply poses a skeleton at a
// time (looped over the duration when `loop`), firing events for keys in (lastTime, time].
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Timeline.h"

namespace engine::spine {

class Animation : public std::enable_shared_from_this<Animation> {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& name() const { return name_; }
    float duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    bool HasTimeline(std::uint32_t propertyId) const;

    void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, EventSink* events, float alpha,
               MixBlend blend, MixDirection direction) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    std::vector<std::uint32_t> propertyIds_;  // sorted
    float duration_;
};

}  // namespace engine::spine
