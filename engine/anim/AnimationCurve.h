#pragma once
// engine::AnimationCurve: a float over time through keyframes. Between two keys the value is the
// cubic Hermite spline of their values and tangents (scaled by the span); a span whose outer
// tangent reaches is weighted becomes the cubic Bezier those weights place. Before the first and
// after the last key the pre- and post-wrap modes clamp, loop or ping-pong. Keys stay sorted by
// time. Values are copied freely (a curve is plain data).
#include <vector>

#include "engine/anim/Keyframe.h"
#include "engine/anim/WrapMode.h"

namespace engine {

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line; a smooth start and stop (zero tangents); a constant value.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Inserts in time order; returns the index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces a key (it may move in time); returns its new index, -1 when out of range.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    // Tangents that make the span around the key smooth (the mean of the neighbouring slopes).
    void SmoothTangents(int index, float weight);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    WrapMode preWrapMode() const { return preWrap_; }
    void SetPreWrapMode(WrapMode m) { preWrap_ = m; }
    WrapMode postWrapMode() const { return postWrap_; }
    void SetPostWrapMode(WrapMode m) { postWrap_ = m; }
    // Time of the first and the last key (0 when empty).
    float FirstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float LastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    bool operator==(const AnimationCurve&) const = default;

private:
    float EvaluateSpan(const Keyframe& a, const Keyframe& b, float time) const;
    float WrapIntoRange(float time) const;

    std::vector<Keyframe> keys_;
    WrapMode preWrap_ = WrapMode::ClampForever;
    WrapMode postWrap_ = WrapMode::ClampForever;
};

}  // namespace engine
