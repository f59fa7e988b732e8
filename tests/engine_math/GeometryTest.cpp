// Bounds, planes, rays, rectangle offsets and layer masks against hand-computed values.
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/RectOffset.h"
#include "tests/engine_math/MathTestHelpers.h"

namespace {

using engine::Bounds;
using engine::Plane;
using engine::Ray;
using engine::Vector3;
using mathtest::Near;

// Each test builds a value from small whole numbers, calls one operation at a time and compares
// the result with a figure that can be worked out on paper. Vectors go through Near, which allows
// a distance of 1e-4, while scalars use the tighter EXPECT_FLOAT_EQ. The bounds test is
// cumulative: one box is grown twice and the later checks depend on its final extent, so their
// order matters. The layer test works on a name table shared through static calls, and therefore
// resets it before and after use.
TEST(GeometryTest, BoundsGrowContainIntersectAndClamp) {
    // The second argument is the full size, not the half size: 2 about the origin spans -1 to 1.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    // On x the box spans -1 to 1, and the point stretches it to -1 to 3. The centre therefore
    // moves to 1 and the size becomes 4, with y and z unchanged.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    EXPECT_TRUE(Near(b.size(), {4, 2, 2}));
    // This box spans y 4 to 6 and lies inside the old x and z ranges, so only the top rises. From
    // here on the box runs from (-1, -1, -1) to (3, 6, 1).
    b.Encapsulate(Bounds({0, 5, 0}, {2, 2, 2}));
    EXPECT_TRUE(Near(b.max(), {3, 6, 1}));
    EXPECT_TRUE(b.Contains({3, 6, 1}));  // faces inside
    EXPECT_FALSE(b.Contains({3.01f, 0, 0}));
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));  // touching faces intersect
    EXPECT_FALSE(b.Intersects(Bounds({5, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(Near(b.ClosestPoint({10, 0, 0}), {3, 0, 0}));
    EXPECT_TRUE(Near(b.ClosestPoint({0, 0, 0}), {0, 0, 0}));
    // The distance is squared: x = 5 is 2 beyond the face at 3, giving 4.
    EXPECT_FLOAT_EQ(b.SqrDistance({5, 0, 0}), 4);
    // Starts at a value no hit below produces, so an output left unwritten fails the check.
    float d = -1;
    // The ray enters through the near face at x = -1, 4 units from its origin at x = -5.
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), d));
    EXPECT_FLOAT_EQ(d, 4);
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 0, 0}, {-1, 0, 0}), d));
}

// The distance is signed, positive on the side the normal points to. A point exactly on the plane
// has side false.
struct PlaneCase {
    Vector3 point;
    float distance;
    bool side;
};

TEST(GeometryTest, PlanesMeasureSidesAndStopRays) {
    const Plane p(Vector3(0, 2, 0), Vector3(0, 1, 0));  // y = 1, normal normalised
    EXPECT_TRUE(Near(p.normal, {0, 1, 0}));
    const PlaneCase cases[] = {{{0, 3, 0}, 2, true}, {{5, 1, 5}, 0, false}, {{0, -1, 0}, -2, false}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(p.GetDistanceToPoint(c.point), c.distance);
        EXPECT_EQ(p.GetSide(c.point), c.side);
    }
    float enter = -1;
    // The origin is 4 above the plane at y = 1 and heads straight down.
    EXPECT_TRUE(p.Raycast(Ray({0, 5, 0}, {0, -1, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 4);
    EXPECT_FALSE(p.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));  // the plane is behind
    // A miss still writes the output: the plane lies 4 units against the direction, hence -4. The
    // parallel ray below writes 0 instead, so the value tells the two misses apart.
    EXPECT_FLOAT_EQ(enter, -4);
    EXPECT_FALSE(p.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));  // parallel
    EXPECT_FLOAT_EQ(enter, 0);
    EXPECT_TRUE(Near(p.ClosestPointOnPlane({3, 7, 3}), {3, 1, 3}));
    // The order of the three points sets the normal: (0,0,1) cross (1,0,0) is (0,1,0). Swapping
    // the last two points would turn it over.
    EXPECT_TRUE(Near(Plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}).normal, {0, 1, 0}));
}

TEST(GeometryTest, RaysNormaliseTheirDirection) {
    const Ray r({1, 0, 0}, {0, 0, 5});
    EXPECT_TRUE(Near(r.direction, {0, 0, 1}));
    // Because the direction is stored at unit length, the parameter is a distance: 2 moves 2 units
    // along z, not 10.
    EXPECT_TRUE(Near(r.GetPoint(2), {1, 0, 2}));
    // (3, 4) has length 5, so it is kept as (0.6, 0.8) and 5 units along it lead back to (3, 4).
    const engine::Ray2D r2({0, 0}, {3, 4});
    EXPECT_FLOAT_EQ(r2.GetPoint(5).x, 3);
    EXPECT_FLOAT_EQ(r2.GetPoint(5).y, 4);
}

TEST(GeometryTest, RectOffsetsGrowAndShrinkRects) {
    const engine::RectOffset o(1, 2, 3, 4);
    EXPECT_EQ(o.horizontal(), 3);
    EXPECT_EQ(o.vertical(), 7);
    // The first argument moves x (10 - 1) and the fourth moves y (10 - 4), while the sums 3 and 7
    // widen the size. Remove applies the same numbers with opposite signs.
    EXPECT_EQ(o.Add(engine::Rect(10, 10, 10, 10)), engine::Rect(9, 6, 13, 17));
    EXPECT_EQ(o.Remove(engine::Rect(10, 10, 10, 10)), engine::Rect(11, 14, 7, 3));
}

TEST(GeometryTest, LayerNamesAndMasks) {
    using engine::LayerMask;
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // Default is layer 0 and UI is layer 5, giving bits 1 and 32. The unknown name adds no bit.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nope"}), 1 | 32);
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Enemies"));
    // Layer 8 can be named but 32 is refused, being one past the last bit of a 32-bit mask.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Out"));
    EXPECT_EQ(LayerMask::GetMask({"Enemies"}), 256);
    // Drops the added name, so it does not stay behind for tests that run later in the same
    // process.
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Enemies"), -1);
}

}  // namespace
