/*
 * Writes animation keys into a skeleton's pose. Bone, colour and deform timelines interpolate
 * between neighbouring keys and mix the result with the current or setup value by blend and alpha.
 * Attachment and draw order timelines switch whole values at a weight threshold, and event
 * timelines leave the pose alone and hand events to a sink. Several timelines may write the same
 * field, so with Replace and Add the result depends on the order in which they are applied.
 */
#include "engine/skeleton/Timeline.h"

#include <algorithm>

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

namespace {

// With current 10, setup 4, target 8 and alpha 0.5, Setup and First give 6, Replace gives 9 and
// Add gives 12. Setup and First ignore the current value, so they discard what was applied before
// them.
float Mix(float current, float setup, float target, float alpha, MixBlend blend) {
    switch (blend) {
        case MixBlend::Setup:
        case MixBlend::First: return setup + (target - setup) * alpha;
        case MixBlend::Replace: return current + (target - current) * alpha;
        case MixBlend::Add: return current + (target - setup) * alpha;
    }
    return current;
}

// Before a timeline's first key its property goes back to the setup pose (as far as alpha says
// for Replace); Add leaves it.
float BeforeFirst(float current, float setup, float alpha, MixBlend blend) {
    if (blend == MixBlend::Add) return current;
    if (blend == MixBlend::Replace) return current + (setup - current) * alpha;
    return setup;
}

// Discrete properties (attachments, draw order) switch at half weight: of two entries cross-
// fading, the one with more weight shows.
constexpr float DISCRETE_THRESHOLD = 0.5f;

}  // namespace

// Needs at least one key and a time not before the first; the Apply methods check both. From the
// last key on, its values hold. With keys at 1 and 3 holding 10 and 20, time 1.5 is a fraction of
// 0.25, which gives 12.5 if the curve returns it unchanged.
template <int N>
void CurveTimeline<N>::ValuesAt(float time, float out[N]) const {
    const int i = KeyIndex(keys, time);
    const CurveKey<N>& k0 = keys[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(i) + 1 >= keys.size() || time <= k0.time) {
        std::copy(k0.values, k0.values + N, out);
        return;
    }
    const CurveKey<N>& k1 = keys[static_cast<std::size_t>(i) + 1];
    const float p = k0.curve.Percent((time - k0.time) / (k1.time - k0.time));
    for (int j = 0; j < N; ++j) out[j] = k0.values[j] + (k1.values[j] - k0.values[j]) * p;
}

// The template's body is in this source file, so each size used elsewhere must be instantiated
// here or linking fails.
template class CurveTimeline<2>;
template class CurveTimeline<7>;

void BoneTimeline::Apply(Skeleton& skeleton, float, float time, EventSink*, float alpha, MixBlend blend,
                         MixDirection) const {
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if (keys.empty() || static_cast<std::size_t>(boneIndex) >= skeleton.bones().size()) return;
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex)];
    const BoneData& s = bone.data();
    const bool before = time < keys.front().time;
    float v[2];
    if (!before) ValuesAt(time, v);
    auto pose = [&](float& value, float setup, float target) {
        value = before ? BeforeFirst(value, setup, alpha, blend) : Mix(value, setup, target, alpha, blend);
    };
    switch (kind_) {
        // Keys are relative to the setup pose: a key of 10 on a setup rotation of 30 aims for 40.
        case TimelineType::Rotate: pose(bone.rotation, s.rotation, s.rotation + v[0]); break;
        case TimelineType::Translate:
            pose(bone.x, s.x, s.x + v[0]);
            pose(bone.y, s.y, s.y + v[1]);
            break;
        case TimelineType::Scale:
            // Scale keys multiply instead: a key of 1.5 on a setup scale of 2 aims for 3.
            pose(bone.scaleX, s.scaleX, s.scaleX * v[0]);
            pose(bone.scaleY, s.scaleY, s.scaleY * v[1]);
            break;
        case TimelineType::Shear:
            pose(bone.shearX, s.shearX, s.shearX + v[0]);
            pose(bone.shearY, s.shearY, s.shearY + v[1]);
            break;
        default: break;
    }
}

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, EventSink*, float alpha, MixBlend blend,
                          MixDirection) const {
    if (keys.empty() || static_cast<std::size_t>(slotIndex) >= skeleton.slots().size()) return;
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex)];
    const SlotData& s = slot.data();
    const bool before = time < keys.front().time;
    float v[7];
    if (!before) ValuesAt(time, v);
    // The channels, the setup array and the key values must keep the same order: r, g, b, a, then
    // dark r, g, b.
    float* channels[7] = {&slot.color.r,     &slot.color.g,     &slot.color.b,    &slot.color.a,
                          &slot.darkColor.r, &slot.darkColor.g, &slot.darkColor.b};
    const float setup[7] = {s.color.r, s.color.g, s.color.b, s.color.a, s.darkColor.r, s.darkColor.g, s.darkColor.b};
    // Without dark keys only the first four channels are written, and the slot's dark colour stays
    // as it is.
    const int n = hasDark ? 7 : 4;
    for (int i = 0; i < n; ++i)
        *channels[i] = before ? BeforeFirst(*channels[i], setup[i], alpha, blend)
                              : Mix(*channels[i], setup[i], v[i], alpha, blend);
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, EventSink*, float alpha, MixBlend blend,
                               MixDirection) const {
    if (keys.empty() || static_cast<std::size_t>(slotIndex) >= skeleton.slots().size()) return;
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex)];
    auto show = [&](const std::string& name) {
        slot.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(slotIndex, name));
    };
    // A name cannot be partly mixed. Below half weight or before the first key, Setup and First
    // show the setup attachment, while Replace and Add leave the slot alone. At exactly 0.5 the
    // key shows.
    if (alpha < DISCRETE_THRESHOLD || time < keys.front().time) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) show(slot.data().attachmentName);
        return;
    }
    show(keys[static_cast<std::size_t>(KeyIndex(keys, time))].name);
}

// The type sits from bit 24 up, so ids stay distinct while slot indices are below 2^24; the
// reader's limit of 10000 slots is far under that.
std::uint32_t DeformTimeline::PropertyId() const {
    // The slot in the low bits; attachments of one slot share the id (one deform per slot).
    return (static_cast<std::uint32_t>(TimelineType::Deform) << 24) | static_cast<std::uint32_t>(slotIndex);
}

void DeformTimeline::Apply(Skeleton& skeleton, float, float time, EventSink*, float alpha, MixBlend blend,
                           MixDirection) const {
    if (keys.empty() || static_cast<std::size_t>(slotIndex) >= skeleton.slots().size()) return;
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex)];
    // Offsets fit only the attachment they were keyed for. An attachment change must therefore be
    // applied before this timeline, as it also clears the slot's deform.
    if (slot.attachment() != attachment) return;
    const std::size_t n = static_cast<std::size_t>(attachment->DeformLength());
    // Resized once per attachment change; the storage stays with the slot.
    if (slot.deform.size() != n) slot.deform.assign(n, 0.0f);
    float* out = slot.deform.data();
    if (time < keys.front().time) {
        // The setup value is 0 because offsets are measured from the undeformed vertices.
        for (std::size_t i = 0; i < n; ++i) out[i] = BeforeFirst(out[i], 0, alpha, blend);
        return;
    }
    const int k = KeyIndex(keys, time);
    const Key& k0 = keys[static_cast<std::size_t>(k)];
    // On a key's exact time or past the last key, k1 is k0 and p is 0, which yields k0's offsets
    // without dividing by a key interval.
    const bool last = static_cast<std::size_t>(k) + 1 >= keys.size() || time <= k0.time;
    const Key& k1 = last ? k0 : keys[static_cast<std::size_t>(k) + 1];
    const float p = last ? 0 : k0.curve.Percent((time - k0.time) / (k1.time - k0.time));
    for (std::size_t i = 0; i < n; ++i) {
        // A key may hold fewer offsets than the attachment needs; the rest count as 0. With 4
        // offsets for a length of 8, the last four values aim for 0.
        const float a = i < k0.offsets.size() ? k0.offsets[i] : 0, b = i < k1.offsets.size() ? k1.offsets[i] : 0;
        out[i] = Mix(out[i], 0, a + (b - a) * p, alpha, blend);
    }
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float, float time, EventSink*, float alpha, MixBlend blend,
                              MixDirection) const {
    if (keys.empty()) return;
    std::vector<Slot*>& drawOrder = skeleton.drawOrder();
    const auto& slots = skeleton.slots();
    auto setup = [&] {
        for (std::size_t i = 0; i < slots.size() && i < drawOrder.size(); ++i) drawOrder[i] = slots[i].get();
    };
    // The same rule as for attachments: a light or not yet started entry restores the setup order
    // only under Setup or First.
    if (alpha < DISCRETE_THRESHOLD || time < keys.front().time) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setup();
        return;
    }
    const Key& key = keys[static_cast<std::size_t>(KeyIndex(keys, time))];
    // A key whose list does not match the draw order's length, such as an empty one, stands for
    // the setup order, whatever the blend.
    if (key.order.size() != drawOrder.size()) {
        setup();
        return;
    }
    // Each entry names the slot drawn at that position: {2, 0, 1} draws slot 2 first.
    for (std::size_t i = 0; i < key.order.size(); ++i)
        drawOrder[i] = slots[static_cast<std::size_t>(key.order[i])].get();
}

void EventTimeline::Apply(Skeleton&, float lastTime, float time, EventSink* sink, float, MixBlend, MixDirection) const {
    if (sink) Collect(lastTime, time, *sink);
}

// Takes events after lastTime up to and including time, so adjoining steps do not repeat one: an
// event at 0.5 fires in the step from 0.4 to 0.5, not in the next. An event at 0 needs a lastTime
// below 0. Events must be sorted by time for the break to hold, and the sink's pointers are good
// only while the events vector is unchanged.
void EventTimeline::Collect(float lastTime, float time, EventSink& sink) const {
    for (const Event& e : events) {
        if (e.time > time) break;
        if (e.time > lastTime) sink.push_back(&e);
    }
}

// For time running down: takes events from time up to but excluding lastTime, latest first. Going
// from 0.6 to 0.5 collects an event at 0.5, and the step from 0.5 to 0.4 does not.
void EventTimeline::CollectBackwards(float lastTime, float time, EventSink& sink) const {
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->time < time) break;
        if (e->time < lastTime) sink.push_back(&*e);
    }
}

}  // namespace engine::spine
