/*
 * Computes a value over time from keys sorted by time, and edits those keys. Evaluate brings the
 * time into the key range by the wrap modes, finds the two keys around it and joins them: as a
 * Hermite span, as a Bezier when a facing side is weighted, or as a step when a facing tangent is
 * infinite. SetKeys and AddKey keep the order that the binary searches depend on.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool OutWeighted(const Keyframe& k) {
    return k.weightedMode == WeightedMode::Out || k.weightedMode == WeightedMode::Both;
}
bool InWeighted(const Keyframe& k) {
    return k.weightedMode == WeightedMode::In || k.weightedMode == WeightedMode::Both;
}

// The tangents m0 and m1 are per whole span, not per unit of time, so callers multiply them by the
// span's length. With both at 0, s = 0.5 gives the mean of v0 and v1.
float Hermite(float s, float v0, float m0, float v1, float m1) {
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * v1 + (s3 - s2) * m1;
}

float Bezier(float u, float p0, float p1, float p2, float p3) {
    const float v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

// The Bezier parameter whose time coordinate is x (x0 = 0, x3 = 1 after normalising the span):
// bisection, since weights in 0..1 keep x(u) monotonic.
float SolveBezierParameter(float x, float x1, float x2) {
    float lo = 0, hi = 1, u = x;
    for (int i = 0; i < 32; ++i) {
        const float xu = Bezier(u, 0, x1, x2, 1);
        if (std::fabs(xu - x) < 1e-6f) break;
        if (xu < x) lo = u;
        else hi = u;
        u = (lo + hi) / 2;
    }
    return u;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return Constant(t0, t1, v1);
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return Constant(t0, t1, v1);
    return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, value)});
    return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // The sort is stable, so keys of equal time keep their given order and Evaluate takes the last
    // of them at that exact time.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at =
        std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    // Erased before the insert, or AddKey would refuse a key that keeps its time. The index can
    // change along with the time.
    keys_.erase(keys_.begin() + index);
    const int added = AddKey(key);
    return added >= 0 ? added : index;
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    if (index < 0 || index >= length()) return;
    auto slope = [&](int a, int b) {
        const float dt = keys_[b].time - keys_[a].time;
        return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
    };
    float tangent = 0;
    // An inner key takes the plain mean of both slopes, an end key its one slope. For keys (0, 0),
    // (1, 2), (3, 2) the middle tangent is (2 + 0) / 2 = 1.
    if (index > 0 && index + 1 < length()) tangent = (slope(index - 1, index) + slope(index, index + 1)) / 2;
    else if (index > 0) tangent = slope(index - 1, index);
    else if (index + 1 < length()) tangent = slope(index, index + 1);
    Keyframe& k = keys_[index];
    k.inTangent = k.outTangent = tangent;
    k.inWeight = k.outWeight = weight;
}

float AnimationCurve::WrapIntoRange(float time) const {
    const float first = FirstTime(), last = LastTime(), span = last - first;
    if (time < first) {
        if (preWrap_ == WrapMode::Loop || preWrap_ == WrapMode::PingPong)
            return first + static_cast<float>(WrapTime(time - first, span, preWrap_));
        return first;
    }
    if (time > last) {
        // The offset counts from the first key, not the last. With Loop and keys from 1 to 3, time
        // 6 is 5 past the first key, so 1 into the third pass, and maps to 2.
        if (postWrap_ == WrapMode::Loop || postWrap_ == WrapMode::PingPong)
            return first + static_cast<float>(WrapTime(time - first, span, postWrap_));
        return last;
    }
    return time;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN compares false with every key time, so it is settled before any search.
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    time = WrapIntoRange(time);
    // Finds the first key strictly later than the time, so a time exactly on a key starts the span
    // at that key.
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    return EvaluateSpan(*(next - 1), *next, time);
}

float AnimationCurve::EvaluateSpan(const Keyframe& a, const Keyframe& b, float time) const {
    const float dt = b.time - a.time;
    if (!(dt > 0)) return b.value;
    // Has to come before the formulas below, where an infinite tangent times 0 would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    if (!OutWeighted(a) && !InWeighted(b)) return Hermite(s, a.value, a.outTangent * dt, b.value, b.inTangent * dt);
    // Weighted: the Bezier with control points a tangent reach along each side.
    const float w1 = OutWeighted(a) ? std::clamp(a.outWeight, 0.0f, 1.0f) : Keyframe::DEFAULT_WEIGHT;
    const float w2 = InWeighted(b) ? std::clamp(b.inWeight, 0.0f, 1.0f) : Keyframe::DEFAULT_WEIGHT;
    // The second weight reaches back from b, hence 1 - w2. With a span of 2, an out tangent of 3
    // and w1 = 0.5, the first control point lies halfway in time and 0.5 * 2 * 3 = 3 above a's
    // value.
    const float u = SolveBezierParameter(s, w1, 1 - w2);
    return Bezier(u, a.value, a.value + w1 * dt * a.outTangent, b.value - w2 * dt * b.inTangent, b.value);
}

}  // namespace engine
