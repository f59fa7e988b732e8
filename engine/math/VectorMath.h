#pragma once
// Vector operations that need more than the vector types themselves: spherical interpolation,
// turning towards a direction, and the critically damped spring of SmoothDamp.
#include <algorithm>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Interpolates direction (by angle) and length (linearly) from a to b.
Vector3 SlerpVector(Vector3 a, Vector3 b, float t);
// Turns `current` towards `target` by at most maxRadiansDelta and changes its length by at most
// maxMagnitudeDelta.
Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);

// The vector form of Mathf.SmoothDamp: the speed limit applies to the whole vector, and the
// result never passes the target. `velocity` is the caller's state.
template <class V>
V SmoothDamp(V current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const V goal = target;
    const V change = V::ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const V temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    V out = target + (change + temp) * decay;
    if (V::Dot(goal - current, out - goal) > 0) {
        out = goal;
        velocity = V::zero();
    }
    return out;
}

}  // namespace engine
