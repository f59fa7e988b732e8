#pragma once
// engine::spine timelines: the keys of one property of an animation and how they pose a skeleton
// at a time. Key frames hold a time, the values and the curve to the next key. Bone timelines
// are relative to the setup pose: rotate and shear keys are degrees added to it, translate keys
// are offsets added to it, scale keys multiply it. Colour keys are the slot's colour (and dark
// colour); attachment keys a name (or none); deform keys vertex offsets of one mesh in one
// skin; draw-order keys a whole order (or the setup order); event keys fire events.
//
// Apply(skeleton, lastTime, time, events, alpha, blend, direction): lastTime is the time of the
// previous application (events fire for keys in (lastTime, time]), alpha how much of the
// timeline's value goes into the pose (see MixBlend). Nothing is allocated by Apply.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/skeleton/Curve.h"
#include "engine/skeleton/EventData.h"
#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

class Skeleton;
class VertexAttachment;

enum class TimelineType : std::uint8_t {
    Rotate,
    Translate,
    Scale,
    Shear,
    Color,
    Attachment,
    Deform,
    DrawOrder,
    Event,
};

// Collects the events that timelines fire; its storage is kept between frames.
using EventSink = std::vector<const Event*>;

class Timeline {
public:
    virtual ~Timeline() = default;
    virtual TimelineType type() const = 0;
    // What the timeline drives: equal ids drive the same property (mixing uses it).
    virtual std::uint32_t PropertyId() const = 0;
    virtual float Duration() const = 0;
    virtual void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
                       MixDirection direction) const = 0;
};

// Key frames of up to N floats each.
template <int N>
struct CurveKey {
    float time = 0;
    float values[N] = {};
    Curve curve;
};

// The index of the last key at or before `time` (0 before the first), keys in time order.
template <class Key>
int KeyIndex(const std::vector<Key>& keys, float time) {
    int lo = 0, hi = static_cast<int>(keys.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (keys[static_cast<std::size_t>(mid)].time <= time) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

// A timeline of N floats with curves between keys.
template <int N>
class CurveTimeline : public Timeline {
public:
    std::vector<CurveKey<N>> keys;
    float Duration() const override { return keys.empty() ? 0 : keys.back().time; }
    // The values at `time` (held before the first key and after the last).
    void ValuesAt(float time, float out[N]) const;
};

class BoneTimeline : public CurveTimeline<2> {
public:
    BoneTimeline(TimelineType kind, int bone) : kind_(kind), boneIndex(bone) {}
    TimelineType type() const override { return kind_; }
    std::uint32_t PropertyId() const override {
        return (static_cast<std::uint32_t>(kind_) << 24) | static_cast<std::uint32_t>(boneIndex);
    }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;

private:
    TimelineType kind_;  // Rotate (one value), Translate, Scale, Shear

public:
    int boneIndex;
};

// r, g, b, a and the dark colour's r, g, b.
class ColorTimeline : public CurveTimeline<7> {
public:
    explicit ColorTimeline(int slot) : slotIndex(slot) {}
    TimelineType type() const override { return TimelineType::Color; }
    std::uint32_t PropertyId() const override {
        return (static_cast<std::uint32_t>(TimelineType::Color) << 24) | static_cast<std::uint32_t>(slotIndex);
    }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    int slotIndex;
    bool hasDark = false;
};

class AttachmentTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        std::string name;  // "" hides the attachment
    };
    explicit AttachmentTimeline(int slot) : slotIndex(slot) {}
    TimelineType type() const override { return TimelineType::Attachment; }
    std::uint32_t PropertyId() const override {
        return (static_cast<std::uint32_t>(TimelineType::Attachment) << 24) | static_cast<std::uint32_t>(slotIndex);
    }
    float Duration() const override { return keys.empty() ? 0 : keys.back().time; }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    int slotIndex;
    std::vector<Key> keys;
};

class DeformTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        std::vector<float> offsets;  // the attachment's whole deform length
        Curve curve;
    };
    DeformTimeline(int slot, const VertexAttachment* target) : slotIndex(slot), attachment(target) {}
    TimelineType type() const override { return TimelineType::Deform; }
    std::uint32_t PropertyId() const override;
    float Duration() const override { return keys.empty() ? 0 : keys.back().time; }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    int slotIndex;
    const VertexAttachment* attachment;
    std::vector<Key> keys;
};

class DrawOrderTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        std::vector<int> order;  // slot indices, first drawn first; empty: the setup order
    };
    TimelineType type() const override { return TimelineType::DrawOrder; }
    std::uint32_t PropertyId() const override { return static_cast<std::uint32_t>(TimelineType::DrawOrder) << 24; }
    float Duration() const override { return keys.empty() ? 0 : keys.back().time; }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    std::vector<Key> keys;
};

class EventTimeline : public Timeline {
public:
    TimelineType type() const override { return TimelineType::Event; }
    std::uint32_t PropertyId() const override { return static_cast<std::uint32_t>(TimelineType::Event) << 24; }
    float Duration() const override { return events.empty() ? 0 : events.back().time; }
    void Apply(Skeleton& skeleton, float lastTime, float time, EventSink* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    // Keys in (lastTime, time], earliest first.
    void Collect(float lastTime, float time, EventSink& sink) const;
    // Keys in [time, lastTime), latest first: what playing backwards from lastTime to time
    // passes.
    void CollectBackwards(float lastTime, float time, EventSink& sink) const;
    std::vector<Event> events;  // in time order
};

}  // namespace engine::spine
