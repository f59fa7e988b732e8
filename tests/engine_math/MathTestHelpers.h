#pragma once
// Comparisons within float noise for the math tests.
#include <gtest/gtest.h>

#include "engine/core/Vector3.h"
#include "engine/math/Quaternion.h"

namespace mathtest {

inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 b, float tol = 1e-4f) {
    if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// The same rotation (q and -q are one rotation).
inline ::testing::AssertionResult Same(engine::Quaternion a, engine::Quaternion b, float tol = 1e-4f) {
    if (std::abs(engine::Quaternion::Dot(a, b)) >= 1 - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

}  // namespace mathtest
